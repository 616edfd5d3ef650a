#!/usr/bin/env python3
"""The functions of the web module that can be on the stack while a program
waits, for Asyncify's only-list (cmake/web.cmake).

  waiting_functions.py PROBE.wasm OUTPUT.txt WAITS [LEAVE]
  waiting_functions.py --check MODULE.wasm WAITS [LEAVE]

WAITS: the waiting imports, LEAVE: patterns of functions never listed ('*'
for any text), each comma-separated. PROBE.wasm is the module linked with its
function names and without instrumentation. A function is listed when it can
reach a waiting import: by a direct call; by an indirect call (any indirect
call counts as one that can wait, as Asyncify's own analysis takes it); or
through an exception-handling wrapper (invoke_*), which calls the function
whose table index it is given: a constant index is taken as a call of that
function, any other index as an indirect call. (Asyncify takes every call
through such a wrapper as one that can wait, which instruments nearly every
function with a destructor.) Functions matching LEAVE are not listed, and a
call through them is not followed, as with Asyncify's remove-list. Each name
is written whole but for '.', '#' and '?' (which emcc reads as ' ', '&' and
','), written as '*'.

--check runs the same analysis on the module as built (linked with its
names) and fails unless every function it finds is instrumented.
"""
import collections
import re
import subprocess
import sys


def disassemble(wasm):
    return subprocess.run(['wasm-dis', wasm], check=True, capture_output=True, text=True).stdout.split('\n')


def readable(name):
    return re.sub(r'\\([0-9a-f]{2})', lambda m: chr(int(m.group(1), 16)), name)


def pattern(name):
    return re.sub(r'[.#?]', '*', name)


def matches(name, wildcard):
    return re.fullmatch('.*'.join(re.escape(part) for part in wildcard.split('*')), name, re.S) is not None


def waiting(lines, roots, leave):
    """The functions of the disassembled module that can reach roots.
    Names in wasm-dis's text have no space or ')' of their own (it writes
    them as \\20 and \\29)."""
    imports = set()
    table = []
    calls = collections.defaultdict(set)
    current = None
    for line in lines:
        m = re.match(r' \(import "[^"]*" "[^"]*" \(func \$([^\s)]+)', line)
        if m:
            imports.add(m.group(1))
            continue
        m = re.match(r' \(elem \(i32\.const (\d+)\) (.*)\)$', line)
        if m:
            base = int(m.group(1))
            table.extend([None] * (base - len(table)))
            table[base:] = [n[1:] for n in m.group(2).split(' ')]
            continue
        m = re.match(r' \(func \$([^\s)]+)', line)
        if m:
            current = m.group(1)
            continue
        if line.startswith(' ('):
            current = None
            continue
        if current is None:
            continue
        if re.search(r'\((return_call|call_ref|return_call_indirect)\b', line):
            sys.exit('waiting_functions.py: a kind of call this analysis does not know: ' + line.strip())
        if re.search(r'\(call_indirect\b', line):
            calls[current].add(None)
        m = re.search(r'\(call \$([^\s)]+)', line)
        if m:
            calls[current].add(m.group(1))
    # A wrapper's first operand is the line after its call.
    current = None
    wrapped = collections.defaultdict(set)
    for i, line in enumerate(lines):
        m = re.match(r' \(func \$([^\s)]+)', line)
        if m:
            current = m.group(1)
            continue
        m = re.search(r'\(call \$((?:legalimport\$)?invoke_\w+)$', line)
        if current and m and m.group(1) in imports:
            index = re.fullmatch(r'\s*\(i32\.const (\d+)\)', lines[i + 1])
            wrapped[current].add(table[int(index.group(1))] if index else None)
    for function, targets in wrapped.items():
        calls[function] |= targets
    for function in calls:
        calls[function] -= {n for n in calls[function] if n is not None and 'invoke_' in n and n in imports}
    callers = collections.defaultdict(set)
    for function, targets in calls.items():
        for target in targets:
            callers[target].add(function)

    def left(name):
        return any(matches(readable(name), p) for p in leave)

    found = set()
    todo = list(roots) + [None]
    while todo:
        callee = todo.pop()
        for caller in callers[callee]:
            if caller not in found and not left(caller):
                found.add(caller)
                todo.append(caller)
    return found


def instrumented(lines):
    """The functions that test Asyncify's state (the global that
    asyncify_stop_unwind sets)."""
    state = None
    current = None
    result = set()
    for line in lines:
        m = re.match(r' \(func \$([^\s)]+)', line)
        if m:
            current = m.group(1)
            continue
        if current == 'asyncify_stop_unwind' and state is None:
            g = re.search(r'\(global\.set (\$\S+)$', line)
            if g:
                state = g.group(1)
    if state is None:
        sys.exit('waiting_functions.py: the module has no Asyncify state')
    current = None
    for line in lines:
        m = re.match(r' \(func \$([^\s)]+)', line)
        if m:
            current = m.group(1)
        elif current and '(global.get ' + state + ')' in line:
            result.add(current)
    return result


def main(argv):
    if len(argv) not in (4, 5):
        sys.exit(__doc__)
    check = argv[1] == '--check'
    waits = argv[3].split(',')
    leave = [p for p in argv[4].split(',') if p] if len(argv) == 5 else []
    lines = disassemble(argv[2] if check else argv[1])
    found = waiting(lines, waits, leave)
    if check:
        missed = sorted(readable(n) for n in found - instrumented(lines))
        if missed:
            sys.exit('waiting_functions.py: these functions can wait but are not instrumented: ' + '; '.join(missed))
        return 0
    with open(argv[2], 'w', encoding='utf-8') as out:
        out.write(''.join(pattern(n) + '\n' for n in sorted(readable(n) for n in found)))
    return 0


if __name__ == '__main__':
    sys.exit(main(sys.argv))
