#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_set>

namespace vavu {

// Hash seeded once per process, so the favourites file's entry order (the
// set's iteration order) is not something anyone can come to rely on.
struct SeededStringHash {
    using is_transparent = void;
    size_t operator()(std::string_view text) const;
};

// The favourite channel ids. Lookups take string_view without allocating.
class FavoritesSet {
  public:
    bool contains(std::string_view id) const { return m_ids.find(id) != m_ids.end(); }
    bool empty() const { return m_ids.empty(); }
    size_t size() const { return m_ids.size(); }
    // Returns true when the id was added, false when it was already there.
    bool insert(std::string id) { return m_ids.insert(std::move(id)).second; }
    // Returns true when the id was present.
    bool erase(std::string_view id) {
        auto it = m_ids.find(id);
        if (it == m_ids.end())
            return false;
        m_ids.erase(it);
        return true;
    }
    auto begin() const { return m_ids.begin(); }
    auto end() const { return m_ids.end(); }

  private:
    std::unordered_set<std::string, SeededStringHash, std::equal_to<>> m_ids;
};

} // namespace vavu
