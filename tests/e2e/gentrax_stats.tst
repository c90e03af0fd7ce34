# gentrax stats: the tables and the summary of the bundled example (F2, 3 groups and unmapped
# loci) and of a CP file; the same output with 1 and 16 threads; failures.
# name | program | arguments | input files | exit status
example_pairs         | gentrax | stats cross.loc --pairs --pair-share 0.7 -o ex | gentrax_stats/cross.loc | 0
example_threads_1     | gentrax | stats cross.loc --pairs -j 1                   | gentrax_stats/cross.loc | 0
example_threads_16    | gentrax | stats cross.loc --pairs -j 16                  | gentrax_stats/cross.loc | 0
cp_segregation_types  | gentrax | stats cp.loc --pairs                           | gentrax_stats/cp.loc    | 0
from_stdin            | gentrax | stats - -o t                                   |                         | 0 | stdin=gentrax_stats/cp.loc
missing_input         | gentrax | stats none.loc                                 |                         | 1
pair_share_too_large  | gentrax | stats cross.loc --pair-share 2                 | gentrax_stats/cross.loc | 2
