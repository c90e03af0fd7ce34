# gentrax clean --method errorlod: error LODs along the map, checked by hand against R/qtl's calc.errorlod
# name | program | arguments | input files | exit status | options
# the bundled F2 example: one point above 3 (g3Am06, plant 21, an a between b's; R/qtl 3.431361)
example_f2             | gentrax | clean cross.loc --method errorlod -o out.loc --removed removed.tsv | gentrax_errorlod/cross.loc gentrax_errorlod/cross.map | 0
# Kosambi and a cut-off of 2: R/qtl gives g3Am06/21 3.244098 and g2m12/19 2.145271
example_kosambi_lod2   | gentrax | clean cross.loc --method errorlod --map-function kosambi --lod 2 -o out.loc --removed removed.tsv | gentrax_errorlod/cross.loc gentrax_errorlod/cross.map | 0
# one thread or sixteen: the same bytes as example_f2
threads_1              | gentrax | clean cross.loc --method errorlod -j 1 -o out.loc --removed removed.tsv | gentrax_errorlod/cross.loc gentrax_errorlod/cross.map | 0
threads_16             | gentrax | clean cross.loc --method errorlod -j 16 -o out.loc --removed removed.tsv | gentrax_errorlod/cross.loc gentrax_errorlod/cross.map | 0
# RIL by sib mating simulated by R/qtl: above 1 the 18 points of its calc.errorlod (risib), same LODs
ril_sib_mating         | gentrax | clean ri.loc --method errorlod --ri-mating sib --lod 1 -o out.loc --removed removed.tsv | gentrax_errorlod/ri.loc gentrax_errorlod/ri.map | 0
# the same lines taken as made by selfing: a smaller expansion of the map, other LODs (28 points)
ril_selfing            | gentrax | clean ri.loc --method errorlod --lod 1 -o out.loc --removed removed.tsv | gentrax_errorlod/ri.loc gentrax_errorlod/ri.map | 0
# a CP family with segregation types and phases: the error injected at c01m000006 for individual 2
cp_with_phases         | gentrax | clean cp.loc --method errorlod -o out.loc --removed removed.tsv | gentrax_errorlod/cp.loc gentrax_errorlod/cp.map | 0
# without phases a CP group cannot be modelled: the message says what is missing, nothing written
cp_without_phases      | gentrax | clean cp.loc --method errorlod -o out.loc | gentrax_errorlod/cp_nophase.loc=cp.loc gentrax_errorlod/cp.map | 1
# the order-only map of the log cutter (0, then 1 for every locus) gives no distances: refused, naming --spacing
order_only_map_refused | gentrax | clean cross.loc --method errorlod --map order.map -o out.loc | gentrax_errorlod/cross.loc gentrax_errorlod/order.map | 1
# with an assumed spacing of 5 cM the same file is judged
order_only_map_spacing | gentrax | clean cross.loc --method errorlod --map order.map --spacing 5 -o out.loc --removed removed.tsv | gentrax_errorlod/cross.loc gentrax_errorlod/order.map | 0
# a mating scheme that is neither selfing nor sib mating is a usage error
ri_mating_unknown      | gentrax | clean ri.loc --method errorlod --ri-mating cloning -o out.loc | gentrax_errorlod/ri.loc gentrax_errorlod/ri.map | 2
# one linkage group and eight threads: they share out its individuals, the bytes stay those of cp_with_phases
cp_threads_8           | gentrax | clean cp.loc --method errorlod -j 8 -o out.loc --removed removed.tsv | gentrax_errorlod/cp.loc gentrax_errorlod/cp.map | 0
