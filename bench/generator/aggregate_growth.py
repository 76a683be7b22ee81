#!/usr/bin/env python3
"""How the search's time grows on aggregates near their bound, on weak
constraints, and on aggregates compared with the variable of a domain.

Each form below is a choice between p(X) and q(X) for X = 1..N under one
aggregate whose guard lies a few elements from the end of its range, where
propagation keeps deciding elements (the four `count_*` forms head the
list), or under weak constraints, whose lookaheads test costs against the
best cost (the `weak_*` forms).  The forms after those are plain programs
(no #maxint): #max, #min and #times near their bound, forty such
constraints at once (`mixed_40`: for i = 0..7, a #count of p, a #count of
q, a #sum of p, a #max of p and a #min of q, over the elements above i),
and the `rule_*` forms, which put such aggregates in rule bodies, negated
or not, some under a disjunctive head, with the head read by a constraint,
another rule or a weak constraint (`rules_40`: forty rules over five
functions, eight guards each, whose heads nothing reads).
Every instance is solved for its first answer set with "-stats++" (as
search_growth.py does); the table gives the processor time, the choice
points and the lookaheads.  Where the time grows faster than the lookaheads,
each lookahead costs more as N grows.

The `x_*` forms (sizes 10, 20, 40, 80 unless --sizes is given) compare an
aggregate with the variable of a domain instead, one rule for each
function, comparison and polarity,

    h(X) :- d(X), not #min{V : a(V)} <= X.      (x_min_le_not_past)

over the open elements a(V) v na(V) of 0 and 3 to 6, which the domain
d(0..N) reaches past (`_past`), of 1 and 3, below a domain d(3..N)
(`_above`), or of N+1, N+3 and N+4, which d(0..N) stays below (`_short`).
The rule grounds to one aggregate atom per value of X, all over one set;
these are solved for all their answer sets (32, 4 and 8), and the choice
points are what to read: the search over the elements alone (-OH-) takes
16, 2 and 4.

  aggregate_growth.py BINARY [--sizes 1000,2000,4000,8000] [--forms NAME...] [--timeout S]
"""
import argparse
import os
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from search_growth import solve  # noqa: E402

CHOICE = 'd(1..{N}). p(X) v q(X) :- d(X).\n'
# For #times: the first 39 elements weigh 2, the others 1.
WEIGHTS = 'w(X,2) :- d(X), X < 40. w(X,1) :- d(X), X >= 40.\n'
# Forty constraints, five per i = 0..7, each over the elements above i (so
# that every one has a function of its own) and each a few elements from
# its bound: few p, many q, a small sum of p, a large p, a small q.
MIXED = ''.join(
    ':- #count{{{{X : p(X), X > {i}}}}} > {c}. '
    ':- #count{{{{X : q(X), X > {i}}}}} < {{Q{i}}}. '
    ':- #sum{{{{X : p(X), X > {i}}}}} > {{T{i}}}. '
    ':- #max{{{{X : p(X), X > {i}}}}} < {m}. '
    ':- #min{{{{X : q(X), X > {i}}}}} > {n}.\n'.format(i=i, c=10 + i, m=20 + i, n=10 + i)
    for i in range(8))
# Forty rules whose bodies hold such aggregates, five per i = 0..7, over
# the same five functions (each function under eight atoms).
RULES = ''.join(
    'c{i} :- #count{{{{X : p(X)}}}} > {i}. '
    'e{i} :- #count{{{{X : q(X)}}}} < {{NQ{i}}}. '
    's{i} :- #sum{{{{X : p(X)}}}} > {i}. '
    'm{i} :- #max{{{{X : p(X)}}}} > {{NM{i}}}. '
    'n{i} :- #min{{{{X : q(X)}}}} < {n}.\n'.format(i=i, n=i + 3)
    for i in range(8))
FORMS = {
    'count_above': 'big :- #count{{X : p(X)}} > {N3}. :- not big.',
    'count_at_least': ':- #count{{X : p(X)}} < {N3}.',
    'count_few_q': ':- #count{{X : q(X)}} > 2.',
    'count_at_most_10': ':- #count{{X : p(X)}} > 10.',
    'count_between': 'big :- {N5} < #count{{X : p(X)}} < {N1}. :- not big.',
    'count_negated': ':- not #count{{X : p(X)}} > {N3}.',
    'count_equal': 'big :- #count{{X : p(X)}} = 10. :- not big.',
    'sum_at_least': ':- #sum{{X : p(X)}} < {S5}.',
    'sum_few_q': ':- #sum{{X : q(X)}} > 5.',
    'sum_between': 'big :- 100 < #sum{{X : p(X)}} < 200. :- not big.',
    'times_at_most': ':- #times{{V,X : p(X), w(X,V)}} > 1024.',
    'times_below': 'ok :- #times{{V,X : p(X), w(X,V)}} < 1024. :- not ok.',
    'min_above': 'ok :- #min{{X : p(X)}} > {N5}. :- not ok.',
    'min_between': 'ok :- 5 < #min{{X : p(X)}} < 10. :- not ok.',
    'max_below': 'ok :- #max{{X : p(X)}} < 10. :- not ok.',
    'max_few_q': ':- #max{{X : q(X)}} > 10.',
    'weak_p': ':~ p(X). [1:1]',
    'weak_two_levels': ':~ p(X). [1:2] :~ q(X), X > 3. [2:1]',
}
LIMITED = set(FORMS)
FORMS |= {
    'max_at_least_3': ':- #max{{X : p(X)}} < 3.',
    'max_near_top': ':- #max{{X : p(X)}} < {N10}.',
    'min_at_most_5': ':- #min{{X : p(X)}} > 5.',
    'times_at_most_1e6': ':- #times{{X : p(X)}} > 1000000.',
    'mixed_40': MIXED,
    'rule_max_near_top': 'ok :- #max{{X : q(X)}} >= {N2}. :- not ok.',
    'rule_min_at_most_3': 'ok :- #min{{X : p(X)}} <= 3. :- not ok.',
    'rules_40': RULES,
    'rule_max_weak': ':~ not lo. [1:1] lo :- #max{{X : p(X)}} < 10. :~ p(X). [1:2]',
    'rule_count': 'ok :- #count{{X : p(X)}} <= 10. :- not ok.',
    'rule_count_negated': 'ok :- not #count{{X : p(X)}} > 10. :- not ok.',
    'rule_count_disjunctive': 'lo v hi :- #count{{X : p(X)}} <= 10. :- not lo, not hi.',
    'rule_count_weak': 'many :- #count{{X : q(X)}} >= {N10}. :~ not many. [1:1]',
    'rule_sum': 'ok :- #sum{{X : p(X)}} >= 30. :- not ok.',
    'rule_sum_negated': 'ok :- not #sum{{X : p(X)}} < 30. :- not ok.',
    'rule_sum_by_rule': 'big :- #sum{{X : p(X)}} >= 30. ok :- big. :- not ok.',
    'rule_sum_weak': 'few :- #sum{{X : p(X)}} <= 20. :~ not few. [1:1]',
    'rule_times': 'ok :- #times{{X : p(X)}} <= 1000000. :- not ok.',
    'rule_times_negated': 'ok :- not #times{{X : p(X)}} > 1000000. :- not ok.',
    'rule_max_negated': 'ok :- not #max{{X : q(X)}} < {N2}. :- not ok.',
    'rule_min_negated_weak': 'lo :- not #min{{X : p(X)}} > 3. :~ not lo. [1:1]',
}

# The forms over a domain of X: (function, comparison, negated, elements).
COMPARISONS = {'lt': '<', 'le': '<=', 'eq': '=', 'ge': '>=', 'gt': '>'}
# (elements, the domain's first value)
ELEMENTS = {'past': (lambda n: [0, 3, 4, 5, 6], 0), 'above': (lambda n: [1, 3], 3),
            'short': (lambda n: [n + 1, n + 3, n + 4], 0)}
DOMAIN_FORMS = {'x_%s_%s%s_%s' % (function, name, '_not' if negated else '', elements):
                (function, op, negated, elements)
                for function in ('count', 'sum', 'times', 'min', 'max')
                for name, op in COMPARISONS.items()
                for negated in (False, True)
                for elements in ELEMENTS}


def domain_program(form, n):
    function, op, negated, elements = DOMAIN_FORMS[form]
    values, first = ELEMENTS[elements]
    text = 'd(%d..%d).\n' % (first, n)
    text += ''.join('a(%d) v na(%d).\n' % (v, v) for v in values(n))
    return text + 'h(X) :- d(X), %s#%s{V : a(V)} %s X.\n' % ('not ' if negated else '', function, op)


def program(form, n):
    if form in DOMAIN_FORMS:
        return domain_program(form, n)
    total = n * (n + 1) // 2
    text = CHOICE + (WEIGHTS if 'w(X,V)' in FORMS[form] else '') + FORMS[form] + '\n'
    # (the forms of the first sixteen rows run under #maxint; the ones after
    # them are the plain programs, whose values need none)
    limit = '#maxint=%d.\n' % (max(total, 2000) + 10) if form in LIMITED else ''
    # (Q0..Q7, T0..T7: the bounds of the q counts and sums of the mixed form)
    bounds = {'Q%d' % i: n - 20 - i for i in range(8)} | {'T%d' % i: 3 * n + i for i in range(8)}
    # (NQ0..NQ7, NM0..NM7: the bounds of the q counts and p maxima of the
    # forty rules)
    bounds |= {'NQ%d' % i: n - i for i in range(8)} | {'NM%d' % i: n - i - 5 for i in range(8)}
    return limit + text.format(N=n, N1=n - 1, N2=n - 2, N3=n - 3, N5=n - 5, N10=n - 10, S5=total - 5,
                               **bounds)


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument('binary')
    ap.add_argument('--sizes')
    ap.add_argument('--forms', nargs='*', default=list(FORMS) + list(DOMAIN_FORMS))
    ap.add_argument('--timeout', type=float, default=60)
    args = ap.parse_args()
    print('%-22s %6s %8s %8s %10s' % ('form', 'N', 'user_s', 'choices', 'lookaheads'))
    for form in args.forms:
        domain = form in DOMAIN_FORMS
        sizes = args.sizes or ('10,20,40,80' if domain else '1000,2000,4000,8000')
        for n in (int(x) for x in sizes.split(',')):
            with tempfile.NamedTemporaryFile('w', suffix='.dl', delete=False) as f:
                f.write(program(form, n))
                path = f.name
            try:
                t, c, la = solve(args.binary, path, ['-n=all'] if domain else [], {}, args.timeout)
            finally:
                os.unlink(path)
            print('%-22s %6d %8s %8s %10s' % (form, n, '%.2f' % t if t is not None else 'timeout',
                                              c if c is not None else '-', la if la is not None else '-'),
                  flush=True)


if __name__ == '__main__':
    main()
