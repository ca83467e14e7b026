// The Monte Carlo loop of the benchmark's model in HyperFormula: the engine
// run's input values, trial by trial, written into A1:A5, one recalculation,
// B49 and B50 read and summed. Prints "key value" lines.
const fs = require('fs');
const { HyperFormula } = require('hyperformula');

const dir = process.argv[2];
const grid = [];
for (const line of fs.readFileSync(`${dir}/model.tsv`, 'utf8').split('\n')) {
  if (!line) continue;
  const [r, c, text] = line.split('\t');
  const row = Number(r) - 1, col = Number(c) - 1;
  while (grid.length <= row) grid.push([]);
  while (grid[row].length <= col) grid[row].push(null);
  grid[row][col] = text.startsWith('=') ? text : Number(text);
}
const inputs = fs.readFileSync(`${dir}/inputs.tsv`, 'utf8').trim().split('\n').map((l) => l.split('\t').map(Number));

const hf = HyperFormula.buildFromArray(grid, { licenseKey: 'gpl-v3' });
const sheet = 0;
const sums = [[0, 0], [0, 0]];
const start = process.hrtime.bigint();
for (const x of inputs) {
  hf.batch(() => {
    for (let i = 0; i < 5; ++i) hf.setCellContents({ sheet, row: i, col: 0 }, [[x[i]]]);
  });
  for (let j = 0; j < 2; ++j) {
    const y = hf.getCellValue({ sheet, row: 48 + j, col: 1 });
    sums[j][0] += y;
    sums[j][1] += y * y;
  }
}
const seconds = Number(process.hrtime.bigint() - start) / 1e9;
const n = inputs.length;
console.log(`hyperformula_per_s ${(n / seconds).toFixed(0)}`);
for (let j = 0; j < 2; ++j) {
  const mean = sums[j][0] / n;
  const sd = Math.sqrt((n * sums[j][1] - sums[j][0] * sums[j][0]) / n / (n - 1));
  console.log(`hyperformula_y${j + 1} ${mean.toPrecision(12)} ${sd.toPrecision(12)}`);
}
