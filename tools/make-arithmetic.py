#!/usr/bin/env python3
"""Writes the arithmetic collections of the sample library.

    tools/make-arithmetic.py [FOLDER]           write the masters (default: samples-src/SANSU)
    tools/make-arithmetic.py --check [FOLDER]   fail unless FOLDER holds exactly them

Every collection comes from its own fixed seed, so the same script always
writes the same masters: UTF-8 text with LF line ends, a header line and 25
records of five lines (the question, three choices, the number of the right
one). tools/make-samples.sh turns them into the Shift-JIS files of samples/;
the masters are kept in the source tree, so a build never needs this script,
and a test in `make check` runs it again and compares.

Each question is worked out here: the right value is computed, the two wrong
choices are drawn from values near it (one more, one less, a row of the
times table off, the carry forgotten, ...) and are never equal to the right
value, so exactly one choice is right. The place of the right choice is
drawn too.
"""
import os
import sys
from fractions import Fraction

AUTHOR = "もりのはかせ"
QUESTION_LIMIT = 62   # bytes of Shift-JIS, as the game reads a question
CHOICE_LIMIT = 57     # bytes of Shift-JIS for a choice
TITLE_LIMIT = 8
RECORDS = 25


class Draws:
    """A small generator of its own (xorshift32), so that the masters do not
    depend on the random module of one Python version."""

    def __init__(self, seed):
        self.state = (seed * 2654435761 + 12345) & 0xFFFFFFFF or 1
        for _ in range(8):
            self.next()

    def next(self):
        x = self.state
        x ^= (x << 13) & 0xFFFFFFFF
        x ^= x >> 17
        x ^= (x << 5) & 0xFFFFFFFF
        self.state = x
        return x

    def below(self, n):
        return self.next() % n

    def between(self, low, high):
        return low + self.below(high - low + 1)

    def pick(self, items):
        return items[self.below(len(items))]

    def shuffled(self, items):
        items = list(items)
        for i in range(len(items) - 1, 0, -1):
            j = self.below(i + 1)
            items[i], items[j] = items[j], items[i]
        return items


FULL = str.maketrans("0123456789/", "０１２３４５６７８９／")


def fw(value):
    """A number (or a text with digits) in full-width digits."""
    return str(value).translate(FULL)


def sjisLength(text):
    return len(text.encode("cp932"))


class Collection:
    def __init__(self, name, number, title, grade, seed):
        assert sjisLength(title) <= TITLE_LIMIT, title
        assert sjisLength(name) <= 8, name
        self.name, self.number, self.title, self.grade = name, number, title, grade
        self.draws = Draws(seed)
        self.records = []
        self.asked = set()

    def fresh(self, question):
        """True when the question is not in the collection yet."""
        return question not in self.asked

    def add(self, question, right, wrongs, show=str):
        """One record: the right value and candidate wrong values near it
        (in no particular order); two different wrong ones are drawn."""
        d = self.draws
        shownRight = show(right)
        seen = {shownRight}
        pool = []
        for w in wrongs:
            if w == right:
                continue
            s = show(w)
            if s in seen:
                continue
            seen.add(s)
            pool.append(s)
        assert len(pool) >= 2, (self.name, question, right, wrongs)
        pool = d.shuffled(pool)[:2]
        place = d.below(3)
        choices = pool[:place] + [shownRight] + pool[place:]
        assert sjisLength(question) <= QUESTION_LIMIT, question
        for c in choices:
            assert sjisLength(c) <= CHOICE_LIMIT, c
        assert len(set(choices)) == 3
        self.records.append((question, choices, place + 1))
        self.asked.add(question)

    def text(self):
        assert len(self.records) == RECORDS, (self.name, len(self.records))
        assert {r[2] for r in self.records} == {1, 2, 3}, self.name
        lines = [f"※{self.number} {self.title} {self.grade}ねんせい {AUTHOR}"]
        for question, choices, answer in self.records:
            lines += [question] + choices + [str(answer)]
        return "\n".join(lines) + "\n"


def fill(c, make, tries=400):
    """Calls make() until the collection has 25 records; make adds at most
    one record and may skip a question already asked."""
    for _ in range(tries):
        if len(c.records) == RECORDS:
            return
        make()
    raise AssertionError(f"{c.name}: too few different questions")


def near(value, steps, low, high):
    return [value + s for s in steps if low <= value + s <= high]


# ---------------------------------------------------------------- grade 1

def sums(c, sign, operands, steps, low, high):
    """Additions ("＋") or subtractions ("－") of the two numbers that
    operands(c) draws (None: draw again); the wrong choices are the right
    value moved by one of steps, kept between low and high."""
    def make():
        pair = operands(c)
        if pair is None:
            return
        a, b = pair
        q = f"{fw(a)}{sign}{fw(b)}は いくつ？"
        if c.fresh(q):
            r = a + b if sign == "＋" else a - b
            c.add(q, r, near(r, steps, low, high), fw)
    fill(c, make)


def addition10(c):
    def operands(c):
        a = c.draws.between(1, 9)
        return a, c.draws.between(1, 10 - a)
    sums(c, "＋", operands, [-2, -1, 1, 2], 1, 10)


def subtraction10(c):
    def operands(c):
        a = c.draws.between(2, 10)
        return a, c.draws.between(1, a)
    sums(c, "－", operands, [-2, -1, 1, 2], 0, 10)


def addition20(c):
    def operands(c):
        if len(c.records) % 5 == 4:
            # ten and some more, no carry
            a = c.draws.between(11, 15)
            return a, c.draws.between(1, 19 - a)
        # carrying: two numbers of one figure whose sum passes ten
        a = c.draws.between(2, 9)
        return a, c.draws.between(11 - a, 9)
    sums(c, "＋", operands, [-2, -1, 1, 2], 2, 20)


def subtraction20(c):
    def operands(c):
        if len(c.records) % 5 == 4:
            a = c.draws.between(12, 19)
            return a, c.draws.between(1, a - 10)
        # borrowing: the ones of the first number are fewer than the second
        a = c.draws.between(11, 18)
        return a, c.draws.between(a - 9, 9)
    sums(c, "－", operands, [-2, -1, 1, 2], 0, 20)


def nextHour(h, step=1):
    return (h - 1 + step) % 12 + 1


def clocks1(c):
    def hours(h, half):
        return f"{fw(h)}じはん" if half else f"{fw(h)}じ"

    def make():
        h = c.draws.between(1, 12)
        form = len(c.records) % 5
        if form in (0, 2):
            q = f"ながいはり １２、みじかいはり {fw(h)}。なんじ？"
            right = (h, False)
            wrongs = [(nextHour(h), False), (nextHour(h, -1), False), (h, True)]
            if h != 12:
                wrongs.append((12, False))
        elif form in (1, 3):
            q = f"ながいはり ６、みじかいはり {fw(h)}と{fw(nextHour(h))}の あいだ。なんじ？"
            right = (h, True)
            wrongs = [(nextHour(h), True), (nextHour(h, -1), True), (h, False)]
        else:
            half = c.draws.below(2) == 1
            q = f"{hours(h, half)}の とき、ながいはりは どの すうじ？"
            if c.fresh(q):
                r = 6 if half else 12
                c.add(q, r, [h, 6 if not half else 12, nextHour(h)], fw)
            return
        if c.fresh(q):
            c.add(q, right, wrongs, lambda v: hours(*v))
    fill(c, make)


# ---------------------------------------------------------------- grade 2

def addition100(c):
    def operands(c):
        a = c.draws.between(11, 89)
        return a, c.draws.between(10, 100 - a)
    sums(c, "＋", operands, [-10, -1, 1, 10], 1, 100)


def subtraction100(c):
    def operands(c):
        a = c.draws.between(21, 100)
        return a, c.draws.between(10, a - 1)
    sums(c, "－", operands, [-10, -1, 1, 10], 0, 100)


def timeText(h, m):
    return f"{fw(h)}時{fw(m)}分" if m else f"{fw(h)}時"


def clocks2(c):
    def make():
        form = len(c.records) % 3
        h = c.draws.between(1, 12)
        if form == 0:
            k = c.draws.between(1, 11)
            m = 5 * k
            q = f"みじかいはり {fw(h)}と{fw(nextHour(h))}の あいだ、ながいはり {fw(k)}。何時何分？"
            wrongs = [(h, k), (nextHour(h), m), (h, m + 5), (h, m - 5)]
            if c.fresh(q):
                c.add(q, (h, m), [w for w in wrongs if 0 < w[1] < 60], lambda v: timeText(*v))
        elif form == 1:
            m = 5 * c.draws.between(0, 11)
            n = 5 * c.draws.between(2, 9)
            total = m + n
            q = f"{timeText(h, m)}から {fw(n)}分 たつと 何時何分？"
            right = (nextHour(h) if total >= 60 else h, total % 60)
            wrongs = [(right[0], (total + 10) % 60), (right[0], (total - 10) % 60)]
            if total >= 60:
                wrongs.append((h, total % 60))
            else:
                wrongs.append((nextHour(h), total))
            if c.fresh(q):
                c.add(q, right, wrongs, lambda v: timeText(*v))
        else:
            m = 5 * c.draws.between(0, 6)
            n = 5 * c.draws.between(2, 11 - m // 5)
            q = f"{timeText(h, m)}から {timeText(h, m + n)}までは 何分？"
            if c.fresh(q):
                c.add(q, n, near(n, [-10, -5, 5, 10], 5, 55), lambda v: f"{fw(v)}分")
    fill(c, make)


def timesRow(c, row):
    d = c.draws
    pool = [("x", k) for k in range(1, 10)] + [("box", k) for k in range(1, 10)]
    pool += [("x", k) for k in d.shuffled(range(1, 10))[:RECORDS - len(pool)]]
    for _ in range(100):
        order = d.shuffled(pool)
        if all(order[i] != order[i + 1] for i in range(len(order) - 1)):
            break
    for form, k in order:
        r = row * k
        if form == "x":
            q = f"{fw(row)}×{fw(k)}は いくつ？"
            c.add(q, r, near(r, [-row, row, -2, -1, 1, 2], 1, 90), fw)
        else:
            q = f"{fw(row)}×□＝{fw(r)}の □は いくつ？"
            c.add(q, k, near(k, [-2, -1, 1, 2], 1, 9), fw)


def timesMixed(c):
    def make():
        a = c.draws.between(2, 9)
        b = c.draws.between(1, 9)
        q = f"{fw(a)}×{fw(b)}は いくつ？"
        if c.fresh(q):
            r = a * b
            c.add(q, r, near(r, [-a, a, -b, b, -1, 1], 1, 90), fw)
    fill(c, make)


def money(c):
    yen = lambda v: f"{fw(v)}円"

    def make():
        d = c.draws
        form = len(c.records) % 5
        if form == 0:
            t, o = d.between(1, 9), d.between(1, 9)
            q = f"１０円玉 {fw(t)}こと １円玉 {fw(o)}こで 何円？"
            r = 10 * t + o
            wrongs = [10 * o + t, r + 1, r - 1, r + 10, r - 10]
        elif form == 1:
            h, t = d.between(1, 9), d.between(1, 9)
            q = f"１００円玉 {fw(h)}こと １０円玉 {fw(t)}こで 何円？"
            r = 100 * h + 10 * t
            wrongs = [100 * t + 10 * h, r + 10, r - 10, r + 100, r - 100]
        elif form == 2:
            f, t = d.between(1, 3), d.between(1, 4)
            q = f"５０円玉 {fw(f)}こと １０円玉 {fw(t)}こで 何円？"
            r = 50 * f + 10 * t
            wrongs = [r + 10, r - 10, r + 50, r - 50]
        elif form == 3:
            p = 10 * d.between(1, 9)
            q = f"１００円で {fw(p)}円の あめを 買うと おつりは？"
            r = 100 - p
            wrongs = [r + 10, r - 10, 100 + p]
        else:
            p = 10 * d.between(11, 49)
            q = f"５００円で {fw(p)}円の ノートを 買うと おつりは？"
            r = 500 - p
            wrongs = [r + 10, r - 10, r + 100, r - 100]
        if c.fresh(q):
            c.add(q, r, [w for w in wrongs if w > 0], yen)
    fill(c, make)


def units2(c):
    def make():
        d = c.draws
        form = len(c.records) % 5
        if form == 0:
            a, b = d.between(1, 19), d.between(1, 9)
            q = f"{fw(a)}cm{fw(b)}mmは 何mm？"
            r = 10 * a + b
            c_ = [r + 1, r - 1, r + 10, r - 10, a + b, 100 * a + b]
            show = lambda v: f"{fw(v)}mm"
        elif form == 1:
            a, b = d.between(1, 19), d.between(1, 9)
            q = f"{fw(10 * a + b)}mmは 何cm何mm？"
            r = (a, b)
            c_ = [(a + 1, b), (a - 1, b), (a, b + 1), (a, b - 1), (b, a)]
            c_ = [w for w in c_ if w[0] > 0 and 0 < w[1] < 10]
            show = lambda v: f"{fw(v[0])}cm{fw(v[1])}mm"
        elif form == 2:
            a, b = d.between(1, 3), 10 * d.between(1, 9)
            q = f"{fw(a)}m{fw(b)}cmは 何cm？"
            r = 100 * a + b
            c_ = [10 * a + b, r + 10, r - 10, r + 100, 1000 * a + b]
            show = lambda v: f"{fw(v)}cm"
        elif form == 3:
            a, b = d.between(1, 9), d.between(1, 9)
            q = f"{fw(a)}L{fw(b)}dLは 何dL？"
            r = 10 * a + b
            c_ = [a + b, r + 1, r - 1, r + 10, 100 * a + b]
            show = lambda v: f"{fw(v)}dL"
        else:
            a = d.between(1, 9)
            if d.below(2):
                q = f"{fw(a)}dLは 何mL？"
                r = 100 * a
                c_ = [10 * a, 1000 * a, r + 100]
                show = lambda v: f"{fw(v)}mL"
            else:
                q = f"{fw(a)}Lは 何mL？"
                r = 1000 * a
                c_ = [100 * a, 10 * a, r + 1000]
                show = lambda v: f"{fw(v)}mL"
        if c.fresh(q):
            c.add(q, r, [w for w in c_ if (w[0] if isinstance(w, tuple) else w) > 0], show)
    fill(c, make)


# ---------------------------------------------------------------- grade 3

def division(c):
    def make():
        b = c.draws.between(2, 9)
        q_ = c.draws.between(1, 9)
        q = f"{fw(b * q_)}÷{fw(b)}は いくつ？"
        if c.fresh(q):
            c.add(q, q_, near(q_, [-2, -1, 1, 2], 1, 10), fw)
    fill(c, make)


def divisionRemainder(c):
    def make():
        b = c.draws.between(2, 9)
        q_ = c.draws.between(1, 9)
        r = c.draws.between(1, b - 1)
        n = b * q_ + r
        q = f"{fw(n)}÷{fw(b)}は いくつ？"
        wrongs = [(q_, r + 1), (q_, r - 1), (q_ + 1, r), (q_ - 1, r)]
        wrongs = [w for w in wrongs if w[0] >= 1 and 1 <= w[1] < b]
        if c.fresh(q) and len(wrongs) >= 2:
            c.add(q, (q_, r), wrongs, lambda v: f"{fw(v[0])}あまり{fw(v[1])}")
    fill(c, make)


def units3(c):
    def make():
        d = c.draws
        form = len(c.records) % 5
        if form == 0:
            a, b = d.between(1, 9), 100 * d.between(1, 9)
            q = f"{fw(a)}km{fw(b)}mは 何m？"
            r = 1000 * a + b
            wrongs = [100 * a + b, r + 100, r - 100, r + 1000]
            show = lambda v: f"{fw(v)}m"
        elif form == 1:
            a, b = d.between(1, 9), 100 * d.between(1, 9)
            q = f"{fw(1000 * a + b)}mは 何km何m？"
            r = (a, b)
            wrongs = [(a + 1, b), (a - 1, b), (a, b + 100), (a, b - 100)]
            wrongs = [w for w in wrongs if w[0] > 0 and 0 < w[1] < 1000]
            show = lambda v: f"{fw(v[0])}km{fw(v[1])}m"
        elif form == 2:
            a, b = d.between(1, 9), 100 * d.between(1, 9)
            q = f"{fw(a)}kg{fw(b)}gは 何g？"
            r = 1000 * a + b
            wrongs = [100 * a + b, r + 100, r - 100, r + 1000]
            show = lambda v: f"{fw(v)}g"
        elif form == 3:
            a = d.between(1, 9)
            q = f"{fw(a)}tは 何kg？"
            r = 1000 * a
            wrongs = [100 * a, 10 * a, r + 1000]
            show = lambda v: f"{fw(v)}kg"
        else:
            a, b = d.between(1, 4), 5 * d.between(1, 11)
            q = f"{fw(a)}分{fw(b)}秒は 何秒？"
            r = 60 * a + b
            wrongs = [100 * a + b, r + 10, r - 10, r + 60]
            show = lambda v: f"{fw(v)}秒"
        if c.fresh(q):
            c.add(q, r, wrongs, show)
    fill(c, make)


# ---------------------------------------------------------------- grades 4 to 6

def area(c):
    sq = lambda unit: (lambda v: f"{fw(v)}平方{unit}")
    conversions = [
        ("１平方mは 何平方cm？", 10000, [100, 1000, 100000], sq("cm")),
        ("１aは 何平方m？", 100, [10, 1000, 10000], sq("m")),
        ("１haは 何平方m？", 10000, [100, 1000, 100000], sq("m")),
        ("１haは 何a？", 100, [10, 1000, 10000], lambda v: f"{fw(v)}a"),
        ("１平方kmは 何ha？", 100, [10, 1000, 10000], lambda v: f"{fw(v)}ha"),
    ]

    def make():
        d = c.draws
        form = len(c.records) % 5
        if form in (0, 1):
            a, b = d.between(2, 12), d.between(2, 12)
            if a == b:
                return
            q = f"たて{fw(a)}cm よこ{fw(b)}cmの 長方形の 面積は？"
            r = a * b
            if c.fresh(q):
                c.add(q, r, [2 * (a + b), r + a, r - a, r + b, r - b], sq("cm"))
        elif form == 2:
            a = d.between(2, 15)
            q = f"１辺が {fw(a)}mの 正方形の 面積は？"
            r = a * a
            if c.fresh(q):
                c.add(q, r, [4 * a, r + a, r - a, 2 * a], sq("m"))
        elif form == 3:
            a, b = d.between(2, 9), d.between(2, 9)
            q = f"面積 {fw(a * b)}平方cm、たて{fw(a)}cmの 長方形の よこは？"
            if c.fresh(q):
                c.add(q, b, near(b, [-2, -1, 1, 2], 1, 12), lambda v: f"{fw(v)}cm")
        else:
            q, r, wrongs, show = conversions[len(c.records) // 5]
            c.add(q, r, wrongs, show)
    fill(c, make)


def volume(c):
    cube = lambda v: f"{fw(v)}立方cm"
    conversions = [
        ("１Lは 何立方cm？", 1000, [100, 10, 10000], cube),
        ("１立方mは 何L？", 1000, [100, 10, 10000], lambda v: f"{fw(v)}L"),
        ("１mLは 何立方cm？", 1, [10, 100, 1000], cube),
        ("１立方mは 何立方cm？", 1000000, [10000, 100000, 1000], cube),
        ("１dLは 何立方cm？", 100, [10, 1000, 1], cube),
    ]

    def make():
        d = c.draws
        form = len(c.records) % 5
        if form in (0, 1):
            a, b, h = d.between(2, 9), d.between(2, 9), d.between(2, 9)
            q = f"たて{fw(a)}cm よこ{fw(b)}cm 高さ{fw(h)}cmの 直方体の 体積は？"
            r = a * b * h
            wrongs = [r + a * b, r - a * b, r + b * h, r - b * h, a * b + b * h + h * a]
            if c.fresh(q):
                c.add(q, r, wrongs, cube)
        elif form == 2:
            a = d.between(2, 10)
            q = f"１辺が {fw(a)}cmの 立方体の 体積は？"
            r = a ** 3
            if c.fresh(q):
                c.add(q, r, [a * a, 6 * a * a, r + a * a, r - a * a], cube)
        elif form == 3:
            a, b, h = d.between(2, 9), d.between(2, 9), d.between(2, 9)
            q = f"体積 {fw(a * b * h)}立方cm、たて{fw(a)}cm よこ{fw(b)}cm。高さは？"
            if c.fresh(q):
                c.add(q, h, near(h, [-2, -1, 1, 2], 1, 12), lambda v: f"{fw(v)}cm")
        else:
            q, r, wrongs, show = conversions[len(c.records) // 5]
            c.add(q, r, wrongs, show)
    fill(c, make)


def speed(c):
    def make():
        d = c.draws
        form = len(c.records) % 4
        if form == 0:
            s, t = 10 * d.between(3, 9), d.between(2, 5)
            q = f"時速{fw(s)}kmで {fw(t)}時間 走ると 何km 進む？"
            r = s * t
            if c.fresh(q):
                c.add(q, r, [r + s, r - s, s + t], lambda v: f"{fw(v)}km")
        elif form == 1:
            s, t = 10 * d.between(3, 9), d.between(2, 5)
            q = f"{fw(s * t)}kmを 時速{fw(s)}kmで 走ると 何時間？"
            if c.fresh(q):
                c.add(q, t, near(t, [-1, 1, 2], 1, 9), lambda v: f"{fw(v)}時間")
        elif form == 2:
            s, t = 10 * d.between(3, 9), d.between(2, 5)
            q = f"{fw(s * t)}kmを {fw(t)}時間で 走る 車の 速さは？"
            if c.fresh(q):
                c.add(q, s, [s + 10, s - 10, s * t // 2], lambda v: f"時速{fw(v)}km")
        else:
            s, t = 10 * d.between(6, 9), d.between(5, 15)
            q = f"分速{fw(s)}mで {fw(t)}分 歩くと 何m 進む？"
            r = s * t
            if c.fresh(q):
                c.add(q, r, [r + s, r - s, s + t], lambda v: f"{fw(v)}m")
    fill(c, make)


def fractionText(f):
    return fw(f.numerator) if f.denominator == 1 else fw(f"{f.numerator}/{f.denominator}")


def fractions(c):
    def proper(d):
        b = d.between(2, 9)
        a = d.between(1, b - 1)
        f = Fraction(a, b)
        return f if f.denominator == b else None

    def make():
        d = c.draws
        x, y = proper(d), proper(d)
        if x is None or y is None:
            return
        divide = len(c.records) % 2 == 1
        sign = "÷" if divide else "×"
        q = f"{fractionText(x)}{sign}{fractionText(y)}は いくつ？"
        r = x / y if divide else x * y
        # Near misses: one more or less on top or below, and for a division
        # the product (the divisor not turned over).
        wrongs = [Fraction(r.numerator + 1, r.denominator), Fraction(r.numerator, r.denominator + 1)]
        if r.numerator > 1:
            wrongs.append(Fraction(r.numerator - 1, r.denominator))
        if divide:
            wrongs.append(x * y)
        else:
            wrongs.append(x / y)
        if c.fresh(q):
            c.add(q, r, wrongs, fractionText)
    fill(c, make)


# ---------------------------------------------------------------- the library

def library():
    """(file name, header number, title, grade, seed, maker)."""
    rows = [(f"九九{n}", 10 + n, f"{n}のだん", "2", 1000 + n, (lambda n: lambda c: timesRow(c, n))(n))
            for n in range(1, 10)]
    return [
        ("たしざん", 1, "たしざん", "1", 101, addition10),
        ("ひきざん", 2, "ひきざん", "1", 102, subtraction10),
        ("たし20", 3, "たし20", "1", 103, addition20),
        ("ひき20", 4, "ひき20", "1", 104, subtraction20),
        ("とけい1", 5, "とけい1", "1", 105, clocks1),
        ("たし100", 6, "たし100", "2", 106, addition100),
        ("ひき100", 7, "ひき100", "2", 107, subtraction100),
        ("とけい2", 8, "とけい2", "2", 108, clocks2),
        ("おかね", 9, "おかね", "2", 109, money),
        ("たんい2", 10, "たんい2", "2", 110, units2),
    ] + rows + [
        ("かけざん", 20, "かけざん", "2", 120, timesMixed),
        ("わりざん", 21, "わりざん", "3", 121, division),
        ("あまり", 22, "あまり", "3", 122, divisionRemainder),
        ("たんい3", 23, "たんい3", "3", 123, units3),
        ("めんせき", 24, "めんせき", "4", 124, area),
        ("たいせき", 25, "たいせき", "5", 125, volume),
        ("はやさ", 26, "はやさ", "5", 126, speed),
        ("ぶんすう", 27, "ぶんすう", "6", 127, fractions),
    ]


def main(argv):
    args = argv[1:]
    check = bool(args) and args[0] == "--check"
    if check:
        args = args[1:]
    root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    folder = args[0] if args else os.path.join(root, "samples-src", "SANSU")
    texts = {}
    for name, number, title, grade, seed, maker in library():
        c = Collection(name, number, title, grade, seed)
        maker(c)
        texts[name + ".txt"] = c.text()
    if check:
        bad = []
        for file, text in texts.items():
            path = os.path.join(folder, file)
            if not os.path.exists(path):
                bad.append(f"{path}: missing")
            else:
                with open(path, encoding="utf-8", newline="") as f:
                    if f.read() != text:
                        bad.append(f"{path}: differs from what the script writes")
        for file in sorted(os.listdir(folder)):
            if file.endswith(".txt") and file not in texts:
                bad.append(f"{os.path.join(folder, file)}: not written by the script")
        for line in bad:
            print(f"make-arithmetic: {line}", file=sys.stderr)
        if bad:
            print("make-arithmetic: run tools/make-arithmetic.py, then tools/make-samples.sh", file=sys.stderr)
            return 1
        print(f"make-arithmetic: the {len(texts)} masters in {folder} are up to date")
        return 0
    os.makedirs(folder, exist_ok=True)
    for file, text in texts.items():
        with open(os.path.join(folder, file), "w", encoding="utf-8", newline="\n") as out:
            out.write(text)
    print(f"make-arithmetic: wrote {len(texts)} masters to {folder}")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
