use serde::{Deserialize, Serialize};
use std::io::Read;
#[derive(Deserialize, Debug)]
#[allow(dead_code)]
struct Channel { id: String, name: String, #[serde(rename="shortName", default)] short_name: String,
 #[serde(default)] frequency: String, category: String, #[serde(default="c")] color: String,
 #[serde(rename="streamUrl")] stream_url: String, #[serde(rename="fallbackUrl", default)] fallback_url: String,
 #[serde(default)] description: String }
fn c() -> String { "E11D48".into() }
#[derive(Deserialize, Debug)]
#[allow(dead_code)]
struct Category { id: String, name: String, #[serde(rename="nameEn", default)] name_en: String }
#[derive(Deserialize, Debug)]
#[allow(dead_code)]
struct ChannelCatalog { version: String, #[serde(rename="updatedAt", default)] updated_at: String, categories: Vec<Category>, channels: Vec<Channel> }
#[derive(Deserialize, Serialize, Debug)]
struct PersistedState { station_id: String, station_name: String, stream_url: String, frequency: String, pid: u32, started_at: u64 }
fn one(kind: &str, buf: &[u8]) -> String {
    let r: Result<String, String> = match kind {
        "catalog" => serde_json::from_slice::<ChannelCatalog>(buf).map(|c| format!("OK {} {}", c.channels.len(), c.categories.len())).map_err(|e| e.to_string()),
        "state" => serde_json::from_slice::<PersistedState>(buf).map(|s| format!("OK {}", serde_json::to_string(&s).unwrap())).map_err(|e| e.to_string()),
        "fav" => serde_json::from_slice::<Vec<String>>(buf).map(|v| format!("OK {}", v.len())).map_err(|e| e.to_string()),
        _ => panic!(),
    };
    match r { Ok(s) => s, Err(e) => format!("ERR {}", e) }
}
fn main() {
    let kind = std::env::args().nth(1).unwrap();
    let mut buf = Vec::new();
    std::io::stdin().read_to_end(&mut buf).unwrap();
    let mut i = 0;
    while i + 4 <= buf.len() {
        let n = u32::from_le_bytes([buf[i], buf[i+1], buf[i+2], buf[i+3]]) as usize;
        i += 4;
        println!("{}", one(&kind, &buf[i..i+n]));
        i += n;
    }
}
