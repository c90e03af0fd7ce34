# gentrax map rf, group, order and estimate on small crosses: a shuffled BC1 without groups (two
# true groups c01 and c02 and a few loci with random calls), an F2 in map order with partly
# informative codes, the bundled F2 example, RI lines, a CP family with and without phases;
# threads give the same bytes; wrong command lines and inputs write nothing.
# name | program | arguments | input files | exit status | options
# the pairs of each group of the example at LOD 3 or more, and every pair of every group
rf_groups              | gentrax | map rf cross.loc -o rf.tsv                                  | gentrax_stats/cross.loc | 0
rf_all_across          | gentrax | map rf f2.loc --all --across -o rf.tsv                      | gentrax_map/f2.loc | 0
rf_lod_max_rf          | gentrax | map rf f2.loc --lod 5 --max-rf 0.1 -o rf.tsv                | gentrax_map/f2.loc | 0
# to standard output, no summary; 1 or 7 threads: the same rows
rf_stdout              | gentrax | map rf f2.loc --lod 8                                       | gentrax_map/f2.loc | 0
rf_threads_1           | gentrax | map rf bc.loc --all -j 1 -o rf.tsv                          | gentrax_map/bc.loc | 0
rf_threads_7           | gentrax | map rf bc.loc --all -j 7 -o rf.tsv                          | gentrax_map/bc.loc | 0
# RI lines: the fractions of the lines, as R/qtl's est.rf gives them
rf_ri                  | gentrax | map rf ri.loc -o rf.tsv                                     | gentrax_errorlod/ri.loc | 0
# CP: with phases as given; without, the likeliest of the four phases of each pair
rf_cp_phases           | gentrax | map rf cp.loc -o rf.tsv                                     | gentrax_errorlod/cp.loc | 0
rf_cp_no_phases        | gentrax | map rf cp.loc -o rf.tsv                                     | gentrax_errorlod/cp_nophase.loc=cp.loc | 0
# a CP locus without a segregation type takes part in no pair: unlinked, and the summary says so
group_cp_untyped_locus | gentrax | map group cp.loc -o groups.map                              | gentrax_map/cp_one_untyped.loc=cp.loc | 0
# groups of the shuffled BC1: c01 and c02 apart, the loci with random calls unlinked
group_bc               | gentrax | map group bc.loc -o groups.map                              | gentrax_map/bc.loc | 0
group_bc_threads_5     | gentrax | map group bc.loc -o groups.map -j 5                         | gentrax_map/bc.loc | 0
group_strict_stdout    | gentrax | map group bc.loc --lod 6 --max-rf 0.15                      | gentrax_map/bc.loc | 0
# order: the groups of a map file, or formed when the file has none; the F2 in its file's groups
order_with_groups      | gentrax | map order bc.loc --map groups.map -o ordered.map            | gentrax_map/bc.loc gentrax_map/groups.map | 0
order_forms_groups     | gentrax | map order bc.loc -o ordered.map --map-function kosambi      | gentrax_map/bc.loc | 0
order_file_groups      | gentrax | map order f2.loc -o ordered.map                             | gentrax_map/f2.loc | 0
# distances: the order of a map (its positions start EM), the file's own order, both models
estimate_with_map      | gentrax | map estimate bc.loc --map ordered.map -o estimated.map      | gentrax_map/bc.loc gentrax_map/ordered.map | 0
estimate_file_order    | gentrax | map estimate f2.loc -o estimated.map                        | gentrax_map/f2.loc | 0
estimate_kosambi_indep | gentrax | map estimate f2.loc --map f2.map --map-function kosambi --model independent --error-prob 0.02 -o estimated.map | gentrax_map/f2.loc gentrax_map/f2.map | 0
# a dense backcross (60 loci over 40 cM) with 2 % of calls wrong, all in runs: the run-aware model
# learns them (2.0 %) and gives 21 cM (the cross without the errors: 25.5), independent errors 118
estimate_runs_dense    | gentrax | map estimate dense.loc --map dense.map -o estimated.map      | gentrax_map/dense.loc gentrax_map/dense.map | 0
estimate_indep_dense   | gentrax | map estimate dense.loc --map dense.map --model independent --error-prob 0.0001 -o estimated.map | gentrax_map/dense.loc gentrax_map/dense.map | 0
# the sparse fixtures (4 to 5 cM between neighbours) fall back to independent errors, saying why
estimate_ri_sib        | gentrax | map estimate ri.loc --ri-mating sib -o estimated.map        | gentrax_errorlod/ri.loc | 0
estimate_threads_6     | gentrax | map estimate f2.loc -j 6 -o estimated.map                   | gentrax_map/f2.loc | 0
# a file without groups has no order to estimate: the message names --map, nothing written
estimate_no_groups     | gentrax | map estimate bc.loc -o estimated.map                        | gentrax_map/bc.loc | 1
estimate_few_iterations | gentrax | map estimate f2.loc --max-iterations 2 -o estimated.map    | gentrax_map/f2.loc | 0
# wrong command lines
no_step                | gentrax | map                                                         | | 2
unknown_step           | gentrax | map draw f2.loc                                             | gentrax_map/f2.loc | 2
max_rf_out_of_range    | gentrax | map group f2.loc --max-rf 2 -o g.map                        | gentrax_map/f2.loc | 2
unknown_pop            | gentrax | map rf f2.loc --pop XY                                      | gentrax_map/f2.loc | 2
pop_of_other_letters   | gentrax | map rf f2.loc --pop CP                                      | gentrax_map/f2.loc | 2
unknown_model          | gentrax | map estimate f2.loc --model exact                           | gentrax_map/f2.loc | 2
# the input's fault: the target stays as it was
missing_input_keeps_target | gentrax | map group none.loc -o g.map                             | gentrax_map/f2.map=g.map | 1
# -q: no summary; --out: another name of -o
group_quiet_out        | gentrax | map group bc.loc -q --out groups.map                       | gentrax_map/bc.loc | 0
# a backcross with X and the sexes: X left out of the model, said on standard error
x_left_out_estimate  | gentrax | map estimate bc.loc -o bc.map                   | gentrax/bc_x_removed.loc=bc.loc | 0
