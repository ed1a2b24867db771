// The built pages as files: the calculator's page stays small enough to be
// fetched at once on a slow line, and both modules run in a fixed memory.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { join } from 'node:path';
import { gzipSync } from 'node:zlib';
import { pageModule, webBuild } from './browser.mjs';

// The calculator and everything the page adds for phones, keyboards and
// screen readers (its key help, named keys, views and touch).
const kMostGzipped = 100000;
const kMostMemory = 8 * 1024 * 1024;
const kPage = 65536;

// An unsigned LEB128 number at `at`: [value, the offset after it].
function leb(bytes, at) {
  let value = 0, shift = 0, byte;
  do {
    byte = bytes[at++];
    value += (byte & 0x7F) * 2 ** shift;
    shift += 7;
  } while (byte & 0x80);
  return [value, at];
}

// Limits at `at`: [{ initial, maximum } in pages (maximum undefined when
// there is none), the offset after them].
function limits(bytes, at) {
  const [initial, next] = leb(bytes, at + 1);
  if (!(bytes[at] & 1)) return [{ initial, maximum: undefined }, next];
  const [maximum, after] = leb(bytes, next);
  return [{ initial, maximum }, after];
}

// The module's memories, defined (section 5) or imported (section 2).
function memories(module) {
  const found = [];
  for (let at = 8; at < module.length;) {
    const id = module[at];
    const [size, body] = leb(module, at + 1);
    let [count, entry] = id === 2 || id === 5 ? leb(module, body) : [0, body];
    for (let i = 0; i < count; ++i) {
      let kind = 2;
      if (id === 2) {
        for (let name = 0; name < 2; ++name) {
          const [length, text] = leb(module, entry);
          entry = text + length;
        }
        kind = module[entry++];
      }
      if (kind === 0) entry = leb(module, entry)[1];           // a function: its type
      else if (kind === 1) entry = limits(module, entry + 1)[1];  // a table: its element type, limits
      else if (kind === 3) entry += 2;                        // a global: its type, mutability
      else {
        const [memory, next] = limits(module, entry);
        found.push(memory);
        entry = next;
      }
    }
    at = body + size;
  }
  return found;
}

test(`the calculator's page is at most ${kMostGzipped} bytes gzipped`, () => {
  const bytes = readFileSync(join(webBuild, 'tabulon.html'));
  const gzipped = gzipSync(bytes, { level: 9 }).length;
  assert.ok(gzipped <= kMostGzipped, `tabulon.html is ${gzipped} bytes gzipped (${bytes.length} raw)`);
});

test('each page runs in one fixed memory of at most 8 MiB', () => {
  for (const file of ['tabulon.html', 'tabulon-gallery.html']) {
    const found = memories(pageModule(file));
    assert.equal(found.length, 1, `${file}: ${found.length} memories`);
    const [{ initial, maximum }] = found;
    assert.ok(initial * kPage <= kMostMemory, `${file}: ${initial * kPage} bytes of memory`);
    assert.equal(maximum, initial, `${file}: the memory may grow to ${maximum} pages from ${initial}`);
  }
});
