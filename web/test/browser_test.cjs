// Drives the served page in headless chromium as a user would: the Start button, keys, a world
// file chosen for upload, a reload. NODE_PATH names the folder holding puppeteer-core.
//   node browser_test.cjs all URL EXPECTED_CHECKSUM NATIVE_DATA WORK_FOLDER
//   node browser_test.cjs timedemo URL THREADS WxH     (prints the page's timedemo line)
// WEB_TEST_ONLY=REGEX runs only the checks whose names match.
'use strict';
const crypto = require('crypto');
const fs = require('fs');
const path = require('path');
const puppeteer = require('puppeteer-core');

const TimedemoMs = 300000;
// The three title pictures stay 10 s, and the world is built during the third.
const TitlesMs = 60000;

async function openBrowser() {
  return puppeteer.launch({
    executablePath: '/usr/bin/chromium',
    headless: true,
    args: ['--no-sandbox', '--autoplay-policy=no-user-gesture-required'],
  });
}

// Opens the page (query: the address's parameters) and collects what the program prints.
async function openPage(browser, url, query) {
  const page = await browser.newPage();
  await page.setViewport({width: 1024, height: 700});
  page.lines = [];
  page.on('console', message => page.lines.push(message.text()));
  page.on('pageerror', error => page.lines.push('page error: ' + error.message));
  await page.goto(url + (query ? '?' + query : ''));
  await page.waitForFunction(() => !document.getElementById('start').disabled, {timeout: 120000});
  return page;
}

async function start(page) {
  await page.click('#start');
}

async function waitForLine(page, pattern, timeoutMs) {
  const until = Date.now() + timeoutMs;
  for (;;) {
    const line = page.lines.find(text => pattern.test(text));
    if (line) return line;
    if (Date.now() > until) throw new Error('no line matching ' + pattern + ' in:\n' + page.lines.join('\n'));
    await new Promise(resolve => setTimeout(resolve, 200));
  }
}

async function waitForExit(page, timeoutMs) {
  await page.waitForFunction(() => Module.stored === true, {timeout: timeoutMs});
  return page.evaluate(() => Module.exitCode);
}

async function timedemo(browser, url, threads, size) {
  const [width, height] = size.split('x');
  const page = await openPage(browser, url,
    `threads=${threads}&args=${encodeURIComponent(`-playback=/data/demo.rec -timedemo -x=${width} -y=${height}`)}`);
  await start(page);
  const line = await waitForLine(page, /^timedemo:/, TimedemoMs);
  await page.close();
  return line;
}

// The canvas's pixels: how many distinct colours and how many strong edges between neighbours.
async function canvasPicture(page) {
  return page.evaluate(() => {
    const canvas = document.getElementById('canvas');
    const pixels = canvas.getContext('2d').getImageData(0, 0, canvas.width, canvas.height).data;
    const colours = new Set();
    let edges = 0;
    for (let i = 0; i < pixels.length; i += 4) {
      colours.add((pixels[i] << 16) | (pixels[i + 1] << 8) | pixels[i + 2]);
      if (i >= 4 && Math.abs(pixels[i] - pixels[i - 4]) + Math.abs(pixels[i + 1] - pixels[i - 3]) > 60) ++edges;
    }
    let green = 0, blue = 0;
    for (let i = 0; i < pixels.length; i += 4) {
      if (pixels[i + 1] > pixels[i] && pixels[i + 1] > pixels[i + 2]) ++green;
      if (pixels[i + 2] > pixels[i] && pixels[i + 2] > pixels[i + 1]) ++blue;
    }
    return {width: canvas.width, height: canvas.height, colours: colours.size, edges, green, blue};
  });
}

// The player's height (object 0) in the newest line of the object log.
async function playerHeight(page, log) {
  return page.evaluate(file => {
    const lines = FS.readFile(file, {encoding: 'utf8'}).trim().split('\n').filter(line => line.split(',')[2] === '0');
    const fields = lines[lines.length - 1].split(',');
    return {frame: Number(fields[0]), y: Number(fields[4])};
  }, log);
}

async function holdKey(page, key, ms) {
  await page.keyboard.down(key);
  await new Promise(resolve => setTimeout(resolve, ms));
  await page.keyboard.up(key);
}

const sha = bytes => crypto.createHash('sha256').update(Buffer.from(bytes)).digest('hex');

async function userFile(page, relative) {
  return page.evaluate(name => {
    const full = Module.userHome + '/' + name;
    return FS.analyzePath(full).exists ? Array.from(FS.readFile(full)) : null;
  }, relative);
}

async function userWorlds(page) {
  return page.evaluate(() => {
    const walk = folder => {
      if (!FS.analyzePath(folder).exists) return [];
      return FS.readdir(folder).filter(name => name !== '.' && name !== '..').flatMap(name => {
        const full = folder + '/' + name;
        return FS.isDir(FS.stat(full).mode) ? walk(full) : [full.substring(Module.userHome.length + 1)];
      });
    };
    return walk(Module.userHome + '/.local/share/Ostrel').sort();
  });
}

const EditedWorld = '.local/share/Ostrel/Worlds/test.wrp';
// The editor's terrain brush (F3), pressed down over three frames while the mouse moves.
const RaiseLand = '0-0 key=F3\n2-4 button=left mouse=0,40\n';

const checks = {
  async 'the demo as a timedemo at 640x480 gives the desktop checksum on 1 and 2 threads'(context) {
    for (const threads of [1, 2]) {
      const line = await timedemo(context.browser, context.url, threads, '640x480');
      const checksum = (line.match(/checksum=([0-9A-Fa-f]+)/) || [])[1];
      if (checksum !== context.expected)
        throw new Error(`${threads} thread(s): checksum ${checksum}, desktop ${context.expected}`);
    }
  },

  async 'after the titles the canvas shows the island, and a key climbs the helicopter'(context) {
    const page = await openPage(context.browser, context.url, 'args=' + encodeURIComponent('-log=/tmp/flight.csv'));
    await start(page);
    await page.waitForFunction(() => FS.analyzePath('/tmp/flight.csv').exists &&
      FS.readFile('/tmp/flight.csv', {encoding: 'utf8'}).split('\n').length > 60, {timeout: TitlesMs});
    const picture = await canvasPicture(page);
    fs.writeFileSync(path.join(context.work, 'island.png'), await (await page.$('#canvas')).screenshot());
    if (picture.colours < 200 || picture.edges < 500 || picture.green < 1000 || picture.blue < 1000)
      throw new Error('the canvas does not show the island: ' + JSON.stringify(picture));
    const before = await playerHeight(page, '/tmp/flight.csv');
    await holdKey(page, 'KeyA', 1500);
    const after = await playerHeight(page, '/tmp/flight.csv');
    if (!(after.frame > before.frame && after.y > before.y + 1))
      throw new Error(`holding A did not climb: ${JSON.stringify(before)} -> ${JSON.stringify(after)}`);
    await page.keyboard.press('Escape');
    await page.close();
  },

  async 'an editor edit saved is still there after a reload'(context) {
    const page = await openPage(context.browser, context.url,
      'args=' + encodeURIComponent('-editor -input=/tmp/edit.txt -frames=20'));
    await page.evaluate(script => FS.writeFile('/tmp/edit.txt', script), RaiseLand);
    await start(page);
    const code = await waitForExit(page, TitlesMs);
    if (code !== 0) throw new Error('the editor run ended with ' + code + ':\n' + page.lines.join('\n'));
    const saved = await userFile(page, EditedWorld);
    const original = fs.readFileSync(path.join(context.data, 'Worlds', 'test.wrp'));
    if (!saved) throw new Error('no world saved in ' + EditedWorld + ': ' + JSON.stringify(await userWorlds(page)));
    if (sha(saved) === sha(original)) throw new Error('the saved world has no edit');
    await page.reload();
    await page.waitForFunction(() => !document.getElementById('start').disabled, {timeout: 120000});
    const reloaded = await userFile(page, EditedWorld);
    if (!reloaded || sha(reloaded) !== sha(saved)) throw new Error('the edit is gone after the reload');
    context.storedWorld = sha(saved);
    await page.close();
  },

  async 'a damaged world uploaded is refused with the message, and nothing stored is lost'(context) {
    const damaged = path.join(context.work, 'test.wrp');
    const good = fs.readFileSync(path.join(context.data, 'Worlds', 'test.wrp'));
    fs.writeFileSync(damaged, good.subarray(0, Math.floor(good.length / 3)));
    const page = await openPage(context.browser, context.url, '');
    const worldsBefore = await userWorlds(page);
    const storedBefore = await userFile(page, EditedWorld);
    await (await page.$('#upload')).uploadFile(damaged);
    await page.waitForFunction(() => !document.getElementById('notice').hidden, {timeout: 10000});
    await start(page);
    const code = await waitForExit(page, TitlesMs);
    const message = await page.evaluate(() => document.getElementById('message').open &&
      document.getElementById('message-text').textContent);
    if (code === 0 || !/Cannot load world/.test(message || ''))
      throw new Error(`exit ${code}, message ${JSON.stringify(message)}`);
    await page.reload();
    await page.waitForFunction(() => !document.getElementById('start').disabled, {timeout: 120000});
    const worldsAfter = await userWorlds(page);
    const storedAfter = await userFile(page, EditedWorld);
    if (JSON.stringify(worldsAfter) !== JSON.stringify(worldsBefore))
      throw new Error(`stored worlds changed: ${worldsBefore} -> ${worldsAfter}`);
    if (storedBefore && (!storedAfter || sha(storedAfter) !== sha(storedBefore)))
      throw new Error('a stored world changed');
    await page.close();
  },
};

async function main() {
  const [command, url, ...rest] = process.argv.slice(2);
  const browser = await openBrowser();
  try {
    if (command === 'timedemo') {
      console.log(await timedemo(browser, url, rest[0], rest[1]));
      return;
    }
    const context = {browser, url, expected: rest[0], data: rest[1], work: rest[2]};
    let passed = 0, failed = 0;
    const only = new RegExp(process.env.WEB_TEST_ONLY || '');
    for (const [name, check] of Object.entries(checks)) {
      if (!only.test(name)) continue;
      try {
        await check(context);
        ++passed;
        console.log('ok - ' + name);
      } catch (error) {
        ++failed;
        console.log('not ok - ' + name + '\n  ' + String(error.stack || error).replace(/\n/g, '\n  '));
      }
    }
    console.log(`${passed} passed, ${failed} failed`);
    process.exitCode = failed ? 1 : 0;
  } finally {
    await browser.close();
  }
}

main().catch(error => {
  console.error(error);
  process.exit(1);
});
