# gentrax: one command line for every command. -j is accepted by all (even where one thread does
# the work), -q leaves out the summary and nothing else (the files are those of the other tables'
# cases), the output is -o, --output or --out, and standard input is "(standard input)" in messages.
# name | program | arguments | input files | exit status
check_quiet_unsound    | gentrax | check groups.loc -q -j 4                  | gentrax_clean/groups.loc | 1
check_quiet_sound      | gentrax | check test.LOC --quiet --threads 2         | smooth/example.LOC=test.LOC | 0
check_stdin_bad        | gentrax | check -                                    | | 1 | stdin=gentrax_clean/short_record.loc
split_output_quiet     | gentrax | split groups.loc -o out -j 2 -q            | gentrax_clean/groups.loc | 0
split_out_alias        | gentrax | split bc1.loc --out parts                  | gentrax_clean/bc1.loc | 0
split_stdin_refused    | gentrax | split -                                    | | 1 | stdin=gentrax_clean/f2.loc
clean_out_quiet        | gentrax | clean groups.loc -t 0.7 --out out.loc --removed removed.tsv -q -j 2 | gentrax_clean/groups.loc | 0
clean_stdin_refused    | gentrax | clean - -t 0.7 -o out.loc                  | | 1 | stdin=gentrax_clean/f2.loc
stats_output_quiet     | gentrax | stats cross.loc --output ex -q             | gentrax_stats/cross.loc | 0
filter_out_quiet       | gentrax | filter cross.loc --max-missing-locus 0.15 --out kept.loc -j 3 -q | gentrax_stats/cross.loc | 0
filter_stdin_bad       | gentrax | filter - --max-missing-locus 0.15 -o kept.loc | | 1 | stdin=gentrax_clean/short_record.loc
import_vcf_out_quiet   | gentrax | import vcf f2.vcf --pop F2 --parents P1,P2 --output x -q -j 2 | gentrax/f2.vcf | 0
import_rqtl_j_quiet    | gentrax | import rqtl f2_pheno.csv --pop F2 --out p -j 2 -q | gentrax/f2_pheno.csv | 0
export_rqtl_j_quiet    | gentrax | export rqtl f2.loc --output out.csv -j 2 -q | gentrax/f2_removed.loc=f2.loc gentrax/f2_import.map=f2.map gentrax/f2_import.names.tsv=f2.names.tsv | 0
export_vcf_j_quiet     | gentrax | export vcf f2.loc --out out.vcf -j 2 -q     | gentrax/f2_removed.loc=f2.loc gentrax/f2_import.names.tsv=f2.names.tsv | 0
plot_scores_j_quiet    | gentrax | plot scores scores.tsv -t 0.7 --out s.png --width 700 --height 400 -j 2 -q | gentrax_plot/scores.tsv | 0
plot_qc_output_alias   | gentrax | plot qc cp.loc --output qc.svg --width 700 --height 600 -j 2 | gentrax_stats/cp.loc | 0
