# smooth only ever appends to its removal log, and replaces the cleaned-data file and the score
# table only after a complete run: a failed run leaves both as they were. The threshold and the
# header counts are read before anything is created or appended to; then the cleaned-data file is
# created, the log opened for appending, the score table created and the title line appended.
# name | program | arguments | input files | exit status
usage                 | smooth             | t       | smooth/example.LOC=t.LOC nothinglost/old.SML=t.SML nothinglost/old.PRO=t.PRO nothinglost/old.txt=Results.txt | 1
input_missing         | smooth             | t 0.5   | nothinglost/old.SML=t.SML nothinglost/old.PRO=t.PRO nothinglost/old.txt=Results.txt | 2
log_missing           | smooth             | t 0.5   | smooth/example.LOC=t.LOC nothinglost/old.PRO=t.PRO nothinglost/old.txt=Results.txt | 2
clean_is_folder       | smooth             | t 0.5   | smooth/example.LOC=t.LOC nothinglost/old.SML=t.SML t.PRO/ nothinglost/old.txt=Results.txt | 5
scores_is_folder      | smooth             | t 0.5   | smooth/example.LOC=t.LOC nothinglost/old.SML=t.SML nothinglost/old.PRO=t.PRO Results.txt/ | 5
bad_nloc_touches_nothing | smooth          | t 0.5   | smooth/bad_nloc.LOC=t.LOC nothinglost/old.SML=t.SML nothinglost/old.PRO=t.PRO nothinglost/old.txt=Results.txt | 106
lying_nloc_touches_nothing | smooth        | t 0.5   | smooth/lying_nloc.LOC=t.LOC nothinglost/old.SML=t.SML nothinglost/old.PRO=t.PRO nothinglost/old.txt=Results.txt | 201
threshold_comma        | smooth             | t 0,7   | smooth/example.LOC=t.LOC nothinglost/old.SML=t.SML nothinglost/old.PRO=t.PRO nothinglost/old.txt=Results.txt | 106
threshold_word         | smooth             | t abc   | smooth/example.LOC=t.LOC nothinglost/old.SML=t.SML nothinglost/old.PRO=t.PRO nothinglost/old.txt=Results.txt | 106
# the threshold is read before the input is looked for
threshold_before_input | smooth             | t 0,7   | nothinglost/old.SML=t.SML nothinglost/old.PRO=t.PRO | 106
# a failure while writing: the old files stay; the log keeps its title line
scores_full_device_keeps_clean | smooth     | t 0.5   | smooth/example.LOC=t.LOC nothinglost/old.SML=t.SML nothinglost/old.PRO=t.PRO Results.txt->/dev/full | 101
complete_run_appends  | smooth             | t 0.5   | smooth/example.LOC=t.LOC nothinglost/old.SML=t.SML nothinglost/old.PRO=t.PRO nothinglost/old.txt=Results.txt | 0
fixed_count_appends   | smooth-fixed-count | t 0.5   | smooth/example.LOC=t.LOC nothinglost/old.SML=t.SML | 0
# the builds without a log or score table leave both alone
profile_only          | smooth-profile-only | t 0.5  | smooth/example.LOC=t.LOC nothinglost/old.SML=t.SML nothinglost/old.txt=Results.txt | 0
one_line              | smooth-one-line    | t 0.5   | smooth/one_line.LOC=t.LOC nothinglost/old.SML=t.SML nothinglost/old.txt=Results.txt | 0
