# gentrax filter: each limit alone and all together on the bundled example; the list of what
# was dropped and why; to standard output; failures leave the target alone.
# name | program | arguments | input files | exit status
individuals_missing   | gentrax | filter cross.loc --max-missing-individual 0.1 -o kept.loc | gentrax_stats/cross.loc | 0
loci_missing          | gentrax | filter cross.loc --max-missing-locus 0.15 -o kept.loc     | gentrax_stats/cross.loc | 0
distortion            | gentrax | filter cross.loc --min-distortion-p 1e-4 -o kept.loc      | gentrax_stats/cross.loc | 0
duplicates            | gentrax | filter cross.loc --drop-duplicate-loci -o kept.loc        | gentrax_stats/cross.loc | 0
all_limits            | gentrax | filter cross.loc --max-missing-individual 0.12 --max-missing-locus 0.2 --min-distortion-p 1e-5 --drop-duplicate-loci -o kept.loc | gentrax_stats/cross.loc | 0
nothing_dropped       | gentrax | filter cross.loc --max-missing-locus 0.5 -o kept.loc      | gentrax_stats/cross.loc | 0
to_stdout             | gentrax | filter cp.loc --drop-duplicate-loci -o -                  | gentrax_stats/cp.loc    | 0
bad_input_keeps_target | gentrax | filter none.loc --max-missing-locus 0.5 -o kept.loc     | gentrax_stats/cp.loc=kept.loc | 1
no_output             | gentrax | filter cross.loc --max-missing-locus 0.5                  | gentrax_stats/cross.loc | 2
# individuals dropped from a file with X: the IDs and the sexes renewed together, above the removals
x_sexes_renewed | gentrax | filter bc.loc --max-missing-individual 0.1 -o kept.loc | gentrax/bc_x_removed.loc=bc.loc | 0
