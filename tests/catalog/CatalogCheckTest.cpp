// va-vu-catalog, as curators run it.

#include "CatalogCheck.h"

#include "support/TestSupport.h"

#include <array>
#include <cstdio>
#include <gtest/gtest.h>
#include <sys/wait.h>

namespace vavu {
namespace {

using test::TempDir;
using test::write_file;

// One run of the tool: everything it wrote to stdout, and its exit code, or -1 when it did not
// exit normally.
struct Run {
    std::string output;
    int status;
};

Run run_tool(const std::string& arguments) {
    // stderr is discarded inside the shell command, so the captured output holds only the tool's
    // stdout.
    const std::string command = std::string(VAVU_CATALOG_TOOL) + " " + arguments + " 2>/dev/null";
    FILE* pipe = ::popen(command.c_str(), "r");
    Run run{"", -1};
    std::array<char, 4096> buffer{};
    size_t got = 0;
    // The loop reads until fread returns 0, at the end of the pipe or on an error; pclose then
    // waits for the child and returns its wait status.
    while ((got = std::fread(buffer.data(), 1, buffer.size(), pipe)) > 0)
        run.output.append(buffer.data(), got);
    const int status = ::pclose(pipe);
    // A child ended by a signal is reported as -1 and never as an exit code.
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

TEST(CatalogCheck, ReportsEachFileAndFailsWhenAnyIsInvalid) {
    TempDir dir;
    write_file(dir.file("good.json"),
               R"({"version":"1","categories":[{"id":"all","name":"T"},{"id":"x","name":"X"}],)"
               R"("channels":[["a","A","","","x","","u"]]})");
    write_file(dir.file("bad.json"), "{\"version\":\"1\",\n\"categories\":[],\n\"channels\":{}}");
    // Run without the check verb; its status, 2, is tested at the end of the test.
    const auto good = run_tool(dir.file("good.json"));
    EXPECT_EQ(run_tool("check " + dir.file("good.json")).output,
              dir.file("good.json") + ": OK, 1 channels in 2 categories\n");
    EXPECT_EQ(run_tool("check " + dir.file("good.json")).status, 0);
    // Each file gets its own line in argument order, and the run exits with 1 when any file is
    // invalid, even if a later one is OK.
    const auto both = run_tool("check " + dir.file("bad.json") + " " + dir.file("good.json"));
    EXPECT_EQ(both.output, dir.file("bad.json") +
                               ": invalid type: map, expected a sequence at line 3 column 11\n" +
                               dir.file("good.json") + ": OK, 1 channels in 2 categories\n");
    EXPECT_EQ(both.status, 1);
    EXPECT_EQ(good.status, 2); // no "check" verb
}

TEST(CatalogCheck, UnreadableAndNonUtf8FilesFail) {
    TempDir dir;
    write_file(dir.file("latin1.json"), "{\"version\":\"caf\xe9\"}");
    EXPECT_EQ(check_catalog_file(dir.file("latin1.json")).line,
              dir.file("latin1.json") + ": stream did not contain valid UTF-8");
    const auto missing = check_catalog_file(dir.file("missing.json"));
    EXPECT_FALSE(missing.ok);
    EXPECT_EQ(missing.line, dir.file("missing.json") + ": No such file or directory (os error 2)");
}

} // namespace
} // namespace vavu
