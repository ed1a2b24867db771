// The pinned npm packages must run on the Node that Debian 12 ships, since
// `make web-test` installs Debian's nodejs where there is none: every
// package of package-lock.json whose "engines" names Node admits it.
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { dirname, resolve } from 'node:path';
import { test } from 'node:test';
import { fileURLToPath } from 'node:url';

const kDebianNode = [18, 20, 4];

const root = resolve(dirname(fileURLToPath(import.meta.url)), '../..');

function parts(version) {
  return version.split('.').map((part) => (/^\d+$/.test(part) ? Number(part) : null));
}

function compare(a, b) {
  for (let i = 0; i < 3; ++i) if ((a[i] ?? 0) !== (b[i] ?? 0)) return (a[i] ?? 0) - (b[i] ?? 0);
  return 0;
}

// One comparator of a range: *, x-ranges (8.*, 10.x), ^, ~, >=, >, <=, <, =.
function admits(comparator, version) {
  const match = /^(\^|~|>=|<=|>|<|=)?\s*v?([\dx*.]+)$/.exec(comparator);
  assert.ok(match, `a range the test cannot read: "${comparator}"`);
  const [, operator = '', text] = match;
  if (text === '*' || text === 'x') return true;
  const wanted = parts(text);
  const fixed = wanted.findIndex((part) => part === null);
  const known = fixed < 0 ? 3 : fixed;
  const floor = wanted.slice(0, known);
  switch (operator) {
    case '>=': return compare(version, floor) >= 0;
    case '>': return compare(version, floor) > 0;
    case '<=': return compare(version, floor) <= 0;
    case '<': return compare(version, floor) < 0;
    case '^': return compare(version, floor) >= 0 && version[0] === floor[0];
    case '~': return compare(version, floor) >= 0 && version[0] === floor[0] && version[1] === floor[1];
    default: return floor.every((part, i) => version[i] === part);
  }
}

function rangeAdmits(range, version) {
  return range.split('||').some((alternative) => {
    const comparators = alternative.trim().replace(/(>=|<=|>|<|=|\^|~)\s+/g, '$1').split(/\s+/);
    return comparators.every((comparator) => admits(comparator, version));
  });
}

test('the range reader knows the forms the lock uses', () => {
  for (const [range, yes] of [
    ['>=18', true], ['>= 14', true], ['>=20', false], ['>=22.12.0', false], ['*', true],
    ['^20.19.0 || ^22.12.0 || >=23', false], ['^18.12.0', true], ['6.* || 8.* || >= 10.*', true],
    ['>=10 <18', false], ['~18.20', true], ['~18.19', false], ['18.x', true], ['16.x', false],
  ]) {
    assert.equal(rangeAdmits(range, kDebianNode), yes, range);
  }
});

test("every pinned package runs on Debian 12's Node", () => {
  const lock = JSON.parse(readFileSync(resolve(root, 'package-lock.json'), 'utf8'));
  const refused = [];
  for (const [path, entry] of Object.entries(lock.packages)) {
    const range = entry.engines && entry.engines.node;
    if (range && !rangeAdmits(range, kDebianNode)) refused.push(`${path || '(the project)'}: node ${range}`);
  }
  assert.deepEqual(refused, []);
});
