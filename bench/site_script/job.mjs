// The same job in node: built-in fetch, TextDecoder, RegExp and a chain of
// string replacements in place of html2txt.
//   node job.mjs BASE DIR
import { appendFileSync, writeFileSync } from 'node:fs';

const [base, dir] = process.argv.slice(2);
const t0 = Date.now();

async function down(url) {
  const response = await fetch(url);
  if (response.status !== 200 && response.status !== 201) return String(response.status);
  const bytes = new Uint8Array(await response.arrayBuffer());
  const head = new TextDecoder('latin1').decode(bytes.subarray(0, 1024)).toLowerCase();
  const utf8 = head.includes('charset=utf-8') && !/charset=(gbk|gb2312)/.test(head);
  return new TextDecoder(utf8 ? 'utf-8' : 'gbk').decode(bytes);
}

function html2txt(html) {
  return html
    .replace(/<script[^>]*>[\s\S]*?<\/script>/gi, '')
    .replace(/<style[^>]*>[\s\S]*?<\/style>/gi, '')
    .replace(/<br\s*\/?>/gi, '\r\n')
    .replace(/<\/p>/gi, '\r\n')
    .replace(/<[^>]+>/g, '')
    .replace(/&nbsp;/g, ' ')
    .replace(/&quot;/g, '"')
    .replace(/&lt;/g, '<')
    .replace(/&gt;/g, '>')
    .replace(/&copy;/g, '\u00a9')
    .replace(/&amp;/g, '&')
    .replace(/[ \t]+\r\n/g, '\r\n')
    .replace(/(\r\n){3,}/g, '\r\n\r\n')
    .trim();
}

const index = await down(base + '/index.html');
const links = [...index.matchAll(/<a href="(\/chapter\/\d+\.html)">/gi)].map((m) => m[1]);
let total = 0;
const file = dir + '/book.txt';
writeFileSync(file, '');
for (const link of links) {
  const page = await down(base + link);
  const title = (/<h1>(.*?)<\/h1>/i.exec(page) || /<title>(.*?)<\/title>/i.exec(page) || [])[1] || '';
  const body = (/<div id="content">([\s\S]*?)<\/div>/i.exec(page) ||
                /<body>([\s\S]*?)<\/body>/i.exec(page) || [])[1] || '';
  const text = html2txt(body);
  total += text.length;
  appendFileSync(file, title + '\r\n' + text + '\r\n');
}
console.log('chapters ' + links.length + ' chars ' + total);
console.log('ms ' + (Date.now() - t0));
