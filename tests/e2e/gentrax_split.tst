# gentrax split: one file per linkage group in the form smooth reads, an empty log beside each.
# name | program | arguments | input files | exit status | options
groups_and_logs        | gentrax | split groups.loc -d out | gentrax_clean/groups.loc | 0
# an existing log is never emptied
existing_log_kept      | gentrax | split groups.loc | gentrax_clean/groups.loc gentrax_clean/prior.SML=groups_chr01.SML | 0
translated_header      | gentrax | split translated.loc | gentrax_clean/translated.loc | 0
# a backcross a/h: h is written as b, the class smooth scores -1
backcross_h_as_b       | gentrax | split bc1.loc | gentrax_clean/bc1.loc | 0
f2_refused             | gentrax | split f2.loc | gentrax_clean/f2.loc | 1
