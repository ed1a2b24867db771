// What make web writes beside the single-file pages, run at build time:
//   node page_files.mjs shell PAGE.html ICON.png OUT.html [CLOSURE]
//     the page's shell with its favicon inline (a data: URL: no request),
//     its own script minified by the closure compiler CLOSURE when given
//   node page_files.mjs app OUTDIR ICONDIR
//     each page's web app manifest and the icons it names
//   node page_files.mjs link LINKER ARGUMENTS... (the pages' linker launcher)
//     runs the link, then packs the WebAssembly module of the page it wrote
//     (-o PAGE.html): deflated, then base64, in place of the shell's
//     @PAGE_MODULE@ (the page unpacks it with the browser's
//     DecompressionStream); the glue's own base64 copy is emptied. Base64 of
//     the raw module cost a fifth of the gzipped page.
import { execFileSync } from 'node:child_process';
import { copyFileSync, readFileSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { constants, deflateRawSync } from 'node:zlib';

// The pages, as the programs name and describe themselves.
const kApps = [
  { page: 'tabulon', name: 'Tabulon', description: 'A mouse-driven pocket calculator on the text screen of an emulated PC.' },
  { page: 'tabulon-gallery', name: 'Tabulon Gallery',
    description: "A gallery of the Tabulon toolkit's widgets on the text screen of an emulated PC." },
];
const kIconSizes = [192, 512];
const kColour = '#000000';  // the screen's black, around it as on it

const [mode, ...rest] = process.argv.slice(2);
if (mode === 'shell') {
  const [shell, icon, out, closure] = rest;
  const url = 'data:image/png;base64,' + readFileSync(icon).toString('base64');
  let text = readFileSync(shell, 'utf8');
  if (!text.includes('@PAGE_ICON@')) throw new Error(`${shell} has no @PAGE_ICON@`);
  text = text.replace('@PAGE_ICON@', url);
  if (closure) {
    // The one inline script of the shell (the program's glue comes in
    // place of {{{ SCRIPT }}}, minified by emscripten).
    text = text.replace(/<script>\n([\s\S]*?)<\/script>/, (_, script) => {
      const minified = execFileSync(closure, ['--compilation_level', 'SIMPLE', '--language_out', 'ECMASCRIPT_2015',
                                              '--warning_level', 'QUIET'], { input: script, encoding: 'utf8' });
      return `<script>${minified.trim()}</script>`;
    });
  }
  writeFileSync(out, text);
} else if (mode === 'app') {
  const [out, icons] = rest;
  for (const size of kIconSizes) copyFileSync(join(icons, `tabulon-${size}.png`), join(out, `tabulon-${size}.png`));
  for (const app of kApps) {
    const manifest = {
      name: app.name,
      short_name: app.name,
      description: app.description,
      start_url: `${app.page}.html`,
      scope: './',
      display: 'standalone',
      theme_color: kColour,
      background_color: kColour,
      icons: kIconSizes.map((size) => ({ src: `tabulon-${size}.png`, sizes: `${size}x${size}`, type: 'image/png' })),
    };
    writeFileSync(join(out, `${app.page}.webmanifest`), JSON.stringify(manifest, null, 2) + '\n');
  }
} else if (mode === 'link') {
  const [linker, ...linkArguments] = rest;
  execFileSync(linker, linkArguments, { stdio: 'inherit' });
  const page = linkArguments[linkArguments.indexOf('-o') + 1];
  if (!page || !page.endsWith('.html')) throw new Error(`the link names no page: ${linkArguments.join(' ')}`);
  let text = readFileSync(page, 'utf8');
  const kDataUrl = /(["'])data:application\/octet-stream;base64,([A-Za-z0-9+/=]+)\1/g;
  const found = [...text.matchAll(kDataUrl)];
  const kHolder = /(["'])@PAGE_MODULE@\1/g;  // the closure compiler may change the quotes
  const holders = [...text.matchAll(kHolder)].length;
  if (found.length !== 1 || holders !== 1) {
    throw new Error(`${page}: ${found.length} embedded modules and ${holders} places for one: cannot pack it`);
  }
  const module = Buffer.from(found[0][2], 'base64');
  const packed = deflateRawSync(module, { level: 9, memLevel: 9, strategy: constants.Z_DEFAULT_STRATEGY });
  // Functions as replacements: a module's base64 may hold `$&` and the like.
  text = text.replace(kDataUrl, (_, quote) => `${quote}data:application/octet-stream;base64,${quote}`);
  text = text.replace(kHolder, (_, quote) => `${quote}${packed.toString('base64')}${quote}`);
  writeFileSync(page, text);
} else {
  throw new Error('usage: page_files.mjs shell PAGE.html ICON.png OUT.html | app OUTDIR ICONDIR | link LINKER ARGUMENTS...');
}
