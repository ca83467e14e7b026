// The evaluator's form of a compiled formula: the postfix instructions with
// binary operators that read a one-cell reference or a written number
// straight from the step. Most of a model's formulas are such operators on
// cells and numbers, and each value that does not pass through the stack
// saves a push, a pop and a dispatch.
#include "formula/code.h"

namespace qelxl::detail {

namespace {

// How many values an instruction takes from the stack; -1 when it is not an operator this knows.
int Operands(const Instr& in) {
    switch (in.op) {
    case OpNum:
    case OpStr:
    case OpBool:
    case OpErr:
    case OpRef:
    case OpName:
    case OpMissing:
    case OpArray:
    case OpCell:
    case OpTable:
        return 0;
    case OpNeg:
    case OpPlus:
    case OpPct:
    case OpParen:
        return 1;
    case OpAdd:
    case OpSub:
    case OpMul:
    case OpDiv:
    case OpPow:
    case OpCat:
    case OpEq:
    case OpNe:
    case OpLt:
    case OpGt:
    case OpLe:
    case OpGe:
    case OpRange:
    case OpIsect:
        return 2;
    case OpCall:
    case OpUnion:
        return in.n;
    }
    return -1;
}

bool Fusable(Op op) {
    return op >= OpAdd && op <= OpGe;
}

Step Plain(const Code& code, const Instr& in) {
    Step s;
    s.op = in.op;
    s.arr = in.arr;
    s.n = in.n;
    s.a = in.a;
    if (in.op == OpNum) s.k = code.nums[in.a];
    return s;
}

void Copy(Code& code) {
    code.steps.clear();
    for (const Instr& in : code.ins)
        code.steps.push_back(Plain(code, in));
    if (!code.steps.empty()) code.steps.back().last = 1;
}

} // namespace

void BuildSteps(Code& code) {
    const std::vector<Instr>& ins = code.ins;
    const size_t count = ins.size();
    // The first instruction of the operand each instruction ends.
    std::vector<size_t> start(count);
    std::vector<size_t> open;
    for (size_t i = 0; i < count; ++i) {
        const int k = Operands(ins[i]);
        if (k < 0 || open.size() < static_cast<size_t>(k)) return Copy(code);
        start[i] = k ? open[open.size() - static_cast<size_t>(k)] : i;
        open.resize(open.size() - static_cast<size_t>(k));
        open.push_back(start[i]);
    }
    // Each binary operator's form; the leaves it takes in are not run on their own.
    std::vector<uint8_t> form(count, 0), absorbed(count, 0);
    auto leaf = [&](size_t i, Op op) { return ins[i].op == op; };
    for (size_t i = 0; i < count; ++i) {
        if (!Fusable(ins[i].op) || i < 2) continue;
        const size_t right = i - 1, left = start[right] - 1;
        const bool rightCell = leaf(right, OpCell), rightNum = leaf(right, OpNum);
        const bool leftCell = leaf(left, OpCell), leftNum = leaf(left, OpNum);
        if (leftCell && (rightCell || rightNum)) {
            form[i] = rightCell ? kStepCellCell : kStepCellK;
            absorbed[left] = absorbed[right] = 1;
        } else if (leftNum && rightCell) {
            form[i] = kStepKCell;
            absorbed[left] = absorbed[right] = 1;
        } else if (rightCell || rightNum) {
            form[i] = rightCell ? kStepTopCell : kStepTopK;
            absorbed[right] = 1;
        } else if (leftNum) {
            // A number read later than written: it has no effects to reorder.
            form[i] = kStepKTop;
            absorbed[left] = 1;
        }
    }
    // A one-cell reference negated (or taken as a percentage) is read as
    // the cell's value at once: the operator reads it so anyway.
    std::vector<uint8_t> asCell(count, 0);
    for (size_t i = 1; i < count; ++i)
        if ((ins[i].op == OpNeg || ins[i].op == OpPct) && ins[i - 1].op == OpRef &&
            code.refs[ins[i - 1].a].kind == RefSpec::Cell && !code.refs[ins[i - 1].a].sheet2)
            asCell[i - 1] = 1;
    code.steps.clear();
    for (size_t i = 0; i < count; ++i) {
        const Instr& in = ins[i];
        // OpParen does nothing when run; the snap below still follows the written last operator.
        if (absorbed[i] || in.op == OpParen) continue;
        Step s = Plain(code, in);
        s.last = i + 1 == count;
        if (asCell[i]) s.op = OpCell;
        if (form[i]) {
            const size_t right = i - 1, left = start[right] - 1;
            s.op = form[i];
            s.bin = in.op;
            s.n = 0;
            switch (form[i]) {
            case kStepCellK:
                s.a = ins[left].a, s.k = code.nums[ins[right].a];
                break;
            case kStepKCell:
                s.k = code.nums[ins[left].a], s.a = ins[right].a;
                break;
            case kStepCellCell:
                s.a = ins[left].a, s.b = ins[right].a;
                break;
            case kStepTopK:
                s.k = code.nums[ins[right].a];
                break;
            case kStepTopCell:
                s.a = ins[right].a;
                break;
            default: // kStepKTop
                s.k = code.nums[ins[left].a];
                break;
            }
        }
        code.steps.push_back(s);
    }
}

} // namespace qelxl::detail
