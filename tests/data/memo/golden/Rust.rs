//! Crate documentation.
//! A small Rust unit: nested comments, attributes, raw strings.
#![allow(dead_code)]

use std::collections::HashMap;

/* A block /* nested inside */ comment
   over two rows */

/// Doubles the value.
#[derive(Debug, Clone)]
pub struct Pair<'a> {
    name: &'a str,
    count: u32,
}

impl<'a> Pair<'a> {
    pub fn new(name: &'a str) -> Self {
        let n = 0x1F + 1_000_000 + 3.5e-2f64 as u32;
        let s = "tab\there \"quoted\" \\ end";
        let raw = r"C:\no\escape\";
        let range = 0..10;
        let c = 'x';
        let (n, q, b, e) = ('\n', '\'', b'a', '\u{1F600}');
        'outer: loop { break 'outer; }
        let mut map: HashMap<String, Option<u8>> = HashMap::new();
        if n > 0 && map.is_empty() { return Pair { name, count: n }; }
        println!("{}", s);
        Self { name, count: 0 }
    }
}
const SUFFIXED: u32 = 1_000u32 + 0b1010_0101 + 0o17;
const RAW: &'static str = r#"say "hi" // not a comment"#;
const BYTES: &[u8] = br##"a "# b
second row"##;
let quote = '"'; let next = "not a string start";
