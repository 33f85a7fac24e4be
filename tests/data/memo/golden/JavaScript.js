/**
 * Fetches a user and formats the greeting.
 * @param {number} id
 */
import { fetchJson } from './net.js';

const LIMIT = 1_000_000;
let count = 0x1f + 0.5e-2 + 42;

export async function greet(id) {
  // default when the call fails
  const user = await fetchJson(`/users/${id}?v=1`) ?? { name: "nobody" };
  const quote = 'it\'s';
  const tpl = `Hello, ${user.name}!
    welcome back`;
  if (count > LIMIT || user === null) {
    throw new TypeError("bad \"user\"");
  }
  return typeof tpl === 'string' ? tpl : undefined;
}

class Box extends Object {
  static #size = 3;
  get size() { return Box.#size; }
}
const big = 100n + 0xFFn + 0o17 + 1_000;
const re = /"[^/]*"\/\/x/gi, half = total / 2 / count;
if (!/^\s*$/.test(line)) { return /it's/; }
