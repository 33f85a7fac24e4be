// A small TypeScript unit: types, generics, templates, regions.
/* A block comment
   over two rows */
import { readFile } from "fs";

/** Documented interface. */
export interface Named<T> {
  readonly name: string;
  value?: T | null;
}

//#region helpers
export class Box<T> implements Named<T> {
  constructor(public name: string, private items: Array<T> = []) {}

  count(limit: number = 0x1F + 1_000 + 3.5e-2): number {
    const text = `items: ${this.items.length}\n`;
    let s = "tab\there \"quoted\"";
    if (limit > 0 && typeof s === 'string') return NaN;
    return this.items.filter((x) => x !== undefined).length;
  }
}
//#endregion

type Keys = keyof Partial<Named<number>>;
console.log(new Box<number>("b").count() satisfies number);
const pattern: RegExp = /[/"]+/u;
const ratio = width / height / 2;
