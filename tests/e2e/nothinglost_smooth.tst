# smooth only ever appends to its removal log, and touches each file only as far as the run got:
# the input is opened first, then the cleaned-data file is created, the log opened for
# appending, the score table created and the title line appended.
# name | program | arguments | input files | exit status
usage                 | smooth             | t       | smooth/example.LOC=t.LOC nothinglost/old.SML=t.SML nothinglost/old.PRO=t.PRO nothinglost/old.txt=Results.txt | 1
input_missing         | smooth             | t 0.5   | nothinglost/old.SML=t.SML nothinglost/old.PRO=t.PRO nothinglost/old.txt=Results.txt | 2
log_missing           | smooth             | t 0.5   | smooth/example.LOC=t.LOC nothinglost/old.PRO=t.PRO nothinglost/old.txt=Results.txt | 2
clean_is_folder       | smooth             | t 0.5   | smooth/example.LOC=t.LOC nothinglost/old.SML=t.SML t.PRO/ nothinglost/old.txt=Results.txt | 5
scores_is_folder      | smooth             | t 0.5   | smooth/example.LOC=t.LOC nothinglost/old.SML=t.SML nothinglost/old.PRO=t.PRO Results.txt/ | 5
bad_nloc_appends_title | smooth            | t 0.5   | smooth/bad_nloc.LOC=t.LOC nothinglost/old.SML=t.SML nothinglost/old.PRO=t.PRO nothinglost/old.txt=Results.txt | 106
complete_run_appends  | smooth             | t 0.5   | smooth/example.LOC=t.LOC nothinglost/old.SML=t.SML nothinglost/old.PRO=t.PRO nothinglost/old.txt=Results.txt | 0
fixed_count_appends   | smooth-fixed-count | t 0.5   | smooth/example.LOC=t.LOC nothinglost/old.SML=t.SML | 0
# the builds without a log or score table leave both alone
profile_only          | smooth-profile-only | t 0.5  | smooth/example.LOC=t.LOC nothinglost/old.SML=t.SML nothinglost/old.txt=Results.txt | 0
one_line              | smooth-one-line    | t 0.5   | smooth/one_line.LOC=t.LOC nothinglost/old.SML=t.SML nothinglost/old.txt=Results.txt | 0
