# gentrax clean: every linkage group smoothed on its own with smooth's score, the tables, the refusals.
# name | program | arguments | input files | exit status | options
# several linkage groups and unmapped loci before them (smooth reads past the first group and copies
# the unmapped records into its header): each group judged within itself, the unmapped loci kept and named
groups_each_smoothed   | gentrax | clean groups.loc -t 0.7 -o out.loc --removed removed.tsv | gentrax_clean/groups.loc | 0
# a translated data file gives gxdma's header one line more (smooth: run-time error 106): the same removals
translated_header      | gentrax | clean translated.loc -t 0.7 -o out.loc --removed removed.tsv | gentrax_clean/translated.loc | 0
# a backcross coded a/h: a and h are the two classes, so its errors are removed (smooth: none)
backcross_a_h          | gentrax | clean bc1.loc -t 0.7 -o out.loc --removed removed.tsv | gentrax_clean/bc1.loc | 0
# F2 has three classes: no score, a pointer to the error-LOD method, nothing written
f2_refused             | gentrax | clean f2.loc -t 0.7 -o out.loc | gentrax_clean/f2.loc | 1
# one run for all groups: the score table in the file named, no Results.txt, no log to make first
scores_every_group     | gentrax | clean groups.loc -t 0.5 -o out.loc --scores scores.tsv | gentrax_clean/groups.loc | 0
# one thread or sixteen: the same bytes (expected files equal to scores_every_group's)
threads_1              | gentrax | clean groups.loc -t 0.5 -j 1 -o out.loc --scores scores.tsv | gentrax_clean/groups.loc | 0
threads_16             | gentrax | clean groups.loc -t 0.5 -j 16 -o out.loc --scores scores.tsv | gentrax_clean/groups.loc | 0
# standard input and output: the summary goes to standard error then
stdin_to_stdout        | gentrax | clean - -t 0.7 | | 0 | stdin=gentrax_clean/bc1.loc
# thresholds that are no number between 0 and 1 are usage errors, not 0
threshold_word         | gentrax | clean groups.loc -t x -o out.loc | gentrax_clean/groups.loc | 2
threshold_above_1      | gentrax | clean groups.loc -t 1.5 -o out.loc | gentrax_clean/groups.loc | 2
threshold_negative     | gentrax | clean groups.loc -t -0.1 -o out.loc | gentrax_clean/groups.loc | 2
threshold_nan          | gentrax | clean groups.loc -t nan -o out.loc | gentrax_clean/groups.loc | 2
threshold_trailing     | gentrax | clean groups.loc -t 0.5x -o out.loc | gentrax_clean/groups.loc | 2
threshold_missing      | gentrax | clean groups.loc -o out.loc | gentrax_clean/groups.loc | 2
threshold_1_removes_nothing | gentrax | clean bc1.loc -t 1 -o out.loc | gentrax_clean/bc1.loc | 0
two_outputs_to_stdout  | gentrax | clean groups.loc -t 0.5 --removed - | gentrax_clean/groups.loc | 2
# bad input names file and line; the existing output stays as it was
short_record_old_output_kept | gentrax | clean bad.loc -t 0.5 -o out.loc | gentrax_clean/short_record.loc=bad.loc gentrax_clean/old_out.loc=out.loc | 1
