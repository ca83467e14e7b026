// The same models in HyperFormula; prints the same keys as sheet_bench.
const fs = require('fs');
const { HyperFormula } = require('hyperformula');

const dir = process.argv[2];
// Further arguments name the parts to run, as sheet_bench takes them.
const parts = process.argv.slice(3);
const wanted = (part) => parts.length === 0 || parts.includes(part);
function load(file) {
  const grid = [];
  for (const line of fs.readFileSync(`${dir}/${file}`, 'utf8').split('\n')) {
    if (!line) continue;
    const [r, c, text] = line.split('\t');
    const row = Number(r) - 1, col = Number(c) - 1;
    while (grid.length <= row) grid.push([]);
    while (grid[row].length <= col) grid[row].push(null);
    grid[row][col] = /^-?[0-9.]+$/.test(text) ? Number(text) : text;
  }
  return grid;
}
const config = { licenseKey: 'gpl-v3' };
const ms = (t) => Number(process.hrtime.bigint() - t) / 1e6;

// Builds a model, then times full recalculations, each after a new value in A1.
function fullRecalc(file, lastRow, checkCol, prefix) {
  const t0 = process.hrtime.bigint();
  const hf = HyperFormula.buildFromArray(load(file), config);
  console.log(`${prefix}build_and_first_calc_ms ${ms(t0)}`);
  const sheet = 0;
  const times = [];
  let check = 0;
  for (let rep = 0; rep < 7; ++rep) {
    const s = process.hrtime.bigint();
    hf.setCellContents({ sheet, row: 0, col: 0 }, [[rep + 2]]);
    times.push(ms(s));
    check += hf.getCellValue({ sheet, row: lastRow - 1, col: checkCol - 1 });
  }
  times.sort((a, b) => a - b);
  console.log(`${prefix}full_recalc_ms ${times[Math.floor(times.length / 2)]}`);
  console.log(`${prefix}full_check ${check}`);
  for (let col = 2; col <= checkCol; ++col) {
    const v = hf.getCellValue({ sheet, row: lastRow - 1, col: col - 1 });
    console.log(`${prefix}cell_${String.fromCharCode(64 + col)}${lastRow} ${typeof v === 'number' ? v : JSON.stringify(v)}`);
  }
}

if (wanted('full')) fullRecalc('full.tsv', 25000, 5, '');
if (wanted('mixed')) fullRecalc('mixed.tsv', 20000, 6, 'mixed_');

if (wanted('montecarlo')) {
  const hf = HyperFormula.buildFromArray(load('montecarlo.tsv'), config);
  const sheet = 0;
  // A small deterministic generator; the values only need to vary.
  let state = 42n;
  const next = () => {
    state = (state * 6364136223846793005n + 1442695040888963407n) & ((1n << 64n) - 1n);
    return 0.5 + 9.5 * Number(state >> 11n) / 2 ** 53;
  };
  const trials = 100000;
  let sum = 0;
  const s = process.hrtime.bigint();
  for (let t = 0; t < trials; ++t) {
    hf.batch(() => {
      for (let r = 0; r < 5; ++r) hf.setCellContents({ sheet, row: r, col: 0 }, [[next()]]);
    });
    sum += hf.getCellValue({ sheet, row: 48, col: 1 }) + hf.getCellValue({ sheet, row: 49, col: 1 }) * 1e-9;
  }
  console.log(`montecarlo_ms ${ms(s)}`);
  console.log(`montecarlo_check ${sum / trials}`);
}

// A row inserted near the top and deleted again, 100 times, each edit timed
// with the recalculation it causes; the median edit.
function structuralEdits(file, lastRow) {
  const hf = HyperFormula.buildFromArray(load(file), config);
  const sheet = 0;
  const before = hf.getCellValue({ sheet, row: lastRow - 1, col: 4 });
  const times = [];
  for (let rep = 0; rep < 100; ++rep) {
    let s = process.hrtime.bigint();
    hf.addRows(sheet, [4, 1]);
    times.push(ms(s));
    s = process.hrtime.bigint();
    hf.removeRows(sheet, [4, 1]);
    times.push(ms(s));
  }
  const check = hf.getCellValue({ sheet, row: lastRow - 1, col: 4 }) - before;
  times.sort((a, b) => a - b);
  return [times[Math.floor(times.length / 2)], check];
}

if (wanted('edits')) {
  const [full, check] = structuralEdits('full.tsv', 25000);
  const [small, checkSmall] = structuralEdits('full2500.tsv', 2500);
  console.log(`structural_edit_ms ${full}`);
  console.log(`structural_edit_2500_ms ${small}`);
  console.log(`structural_edit_check ${check + checkSmall}`);
}

// A SUM above its 100,000 formula cells and one below them, built and calculated.
// Each model is built in a function of its own, so that its engine is garbage
// once the function returns and the next part's heap is measured without it.
function sumModel(shape) {
  const grid = load(`sum_${shape}.tsv`);
  const t0 = process.hrtime.bigint();
  const hf = HyperFormula.buildFromArray(grid, { ...config, maxRows: grid.length });
  console.log(`sum_${shape}_ms ${ms(t0)}`);
  console.log(`sum_${shape}_check ${hf.getCellValue({ sheet: 0, row: shape === 'above' ? 0 : 100000, col: 1 })}`);
}
for (const shape of wanted('sum') ? ['above', 'below'] : []) sumModel(shape);

// Growing ranges: built and calculated, the heap they take, and a
// recalculation after the first input changes.
function growingModel(file, suffix, rows) {
  const grid = load(file);
  global.gc && global.gc();
  const before = process.memoryUsage();
  const t0 = process.hrtime.bigint();
  const hf = HyperFormula.buildFromArray(grid, { ...config, maxRows: Math.max(rows, 100000) });
  console.log(`growing${suffix}_ms ${ms(t0)}`);
  grid.length = 0;
  global.gc && global.gc();
  const after = process.memoryUsage();
  console.log(`growing${suffix}_mb ${(after.heapUsed + after.external - before.heapUsed - before.external) / 1e6}`);
  const t1 = process.hrtime.bigint();
  hf.setCellContents({ sheet: 0, row: 0, col: 0 }, [[100]]);
  console.log(`growing_recalc${suffix}_ms ${ms(t1)}`);
  const at = (col) => hf.getCellValue({ sheet: 0, row: rows - 1, col });
  console.log(`growing${suffix}_check ${at(1)} ${at(2)} ${at(3)}`);
}
for (const [file, suffix, rows] of wanted('growing') ? [['growing.tsv', '', 100000], ['growing20000.tsv', '_20000', 20000]] : []) {
  growingModel(file, suffix, rows);
}

if (wanted('memory')) {
  global.gc && global.gc();
  const before = process.memoryUsage();
  const rows = 100000, cols = 10;
  const grid = [];
  for (let r = 1; r <= rows; ++r) {
    const row = [];
    for (let c = 1; c <= cols; ++c) row.push(r * c);
    grid.push(row);
  }
  const hf = HyperFormula.buildFromArray(grid, { ...config, maxRows: rows });
  grid.length = 0;
  global.gc && global.gc();
  const after = process.memoryUsage();
  console.log(`bytes_per_numeric_cell ${(after.heapUsed + after.external - before.heapUsed - before.external) / (rows * cols)}`);
  if (hf.getCellValue({ sheet: 0, row: 0, col: 0 }) !== 1) throw new Error('model not loaded');
}
