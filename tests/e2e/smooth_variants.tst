# The three other builds of the smoothing tool: fixed-count, profile-only and one-line.
# name | program | arguments | input files | exit status
fixed_count_example        | smooth-fixed-count   | test 0.5 | smooth/example.LOC=test.LOC @empty=test.SML | 0
fixed_count_window         | smooth-fixed-count   | w 0.5    | smooth/window.LOC=w.LOC @empty=w.SML | 0
fixed_count_fewer_records  | smooth-fixed-count   | test 0.5 | smooth/fewer_records.LOC=test.LOC @empty=test.SML | 0
fixed_count_missing_log    | smooth-fixed-count   | test 0.5 | smooth/example.LOC=test.LOC | 2
profile_only_without_log   | smooth-profile-only  | test 0.5 | smooth/example.LOC=test.LOC | 0
profile_only_leaves_others | smooth-profile-only  | test 0.5 | smooth/example.LOC=test.LOC smooth/example_prior.SML=test.SML smooth/example_prior.SML=Results.txt | 0
profile_only_usage         | smooth-profile-only  | test     | smooth/example.LOC=test.LOC | 1
one_line                   | smooth-one-line      | m 0.5    | smooth/one_line.LOC=m.LOC | 0
one_line_missing_input     | smooth-one-line      | m 0.5    | | 2
