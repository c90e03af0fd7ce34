# gentrax clean judges neighbours, so it refuses loci that do not stand in map order: a file never
# sorted (no linkage-group heading, as check finds) by either method, and with --map (which the
# smooth method reads too) a group whose positions do not run one way. A missing map is an error.
# name | program | arguments | input files | exit status
unsorted_smooth_refused      | gentrax | clean raw.dat -t 0.7 -o out.loc | gentrax_clean/unsorted.dat=raw.dat | 1
unsorted_errorlod_refused    | gentrax | clean raw.dat --method errorlod --spacing 5 -o out.loc | gentrax_clean/unsorted.dat=raw.dat | 1
unsorted_stdin_refused       | gentrax | clean - -t 0.7                  | | 1 | stdin=gentrax_clean/unsorted.dat
smooth_map_in_order          | gentrax | clean bc1.loc -t 0.7 --map bc1.map -o out.loc --removed removed.tsv | gentrax_clean/bc1.loc gentrax_clean/bc1.map | 0
smooth_map_out_of_order      | gentrax | clean bc1.loc -t 0.7 --map bc1_swapped.map -o out.loc | gentrax_clean/bc1.loc gentrax_clean/bc1_swapped.map gentrax_clean/old_out.loc=out.loc | 1
errorlod_map_out_of_order    | gentrax | clean bc1.loc --method errorlod --map bc1_swapped.map -o out.loc | gentrax_clean/bc1.loc gentrax_clean/bc1_swapped.map | 1
smooth_map_missing           | gentrax | clean bc1.loc -t 0.7 --map none.map -o out.loc | gentrax_clean/bc1.loc | 1
