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
# chromosome X counted apart by sex (bc.x.tsv), the males as AY and BY, after gxdma removed one
x_by_sex              | gentrax | stats bc.loc                                   | gentrax/bc_x_removed.loc=bc.loc gentrax/bc_x.map | 0
# compressed input, told by its first bytes: a BGZF locus file and a gzipped map
bgzf_and_gzip         | gentrax | stats f2.loc.bgz --map f2.map.gz -o f2         | gentrax/f2_removed.loc.bgz=f2.loc.bgz gentrax/f2_import.map.gz=f2.map.gz | 0
bgzf_stdin            | gentrax | stats - -o f2                                  |             | 0 | stdin=gentrax/f2_removed.loc.bgz
# hostile input: one message naming the file and line, nothing written
cut_compressed        | gentrax | stats f2.loc.gz                                | gentrax/f2_cut.loc.gz=f2.loc.gz | 1
claims_nind_file      | gentrax | stats big.loc                                  | gentrax/claims_nind.loc=big.loc | 1
claims_nind_stream    | gentrax | stats - -o big                                 |             | 1 | stdin=gentrax/claims_nind.loc
claims_nloc_file      | gentrax | stats big.loc                                  | gentrax/claims_nloc.loc=big.loc | 1
no_individuals        | gentrax | stats - -o none                                |             | 0 | input=name = none\npopt = F2\nnloc = 2\nnind = 0\n\nm1\nm2\n
