# The smoothing tool, full build: files and names, header, window, score, removal rule, failures.
# name | program | arguments | input files | exit status
worked_example             | smooth | test 0.5      | smooth/example.LOC=test.LOC @empty=test.SML | 0
usage_no_parameters        | smooth |               |                                             | 1
usage_one_parameter        | smooth | test          | smooth/example.LOC=test.LOC @empty=test.SML | 1
usage_three_parameters     | smooth | test 0.5 x    | smooth/example.LOC=test.LOC @empty=test.SML | 1
missing_input              | smooth | test 0.5      | @empty=test.SML                             | 2
missing_log                | smooth | test 0.5      | smooth/example.LOC=test.LOC                 | 2
bad_nloc                   | smooth | test 0.5      | smooth/bad_nloc.LOC=test.LOC @empty=test.SML | 106
path_not_found             | smooth | nodir/test 0.5 |                                            | 3
clean_file_is_a_folder     | smooth | test 0.5      | smooth/example.LOC=test.LOC @empty=test.SML test.PRO/ | 5
input_is_a_folder          | smooth | test 0.5      | test.LOC/ @empty=test.SML                   | 100
base_name_with_extension   | smooth | test.loc 0.5  | smooth/example.LOC=test.loc.LOC @empty=test.loc.SML | 0
names_in_other_case_lf     | smooth | cross 0.5     | smooth/example_lf.loc=cross.loc @empty=cross.sml | 0
second_run_appends         | smooth | test 0.5      | smooth/example.LOC=test.LOC smooth/example_prior.SML=test.SML | 0
threshold_1                | smooth | t 1           | smooth/thresholds.LOC=t.LOC @empty=t.SML | 0
threshold_0                | smooth | t 0           | smooth/thresholds.LOC=t.LOC @empty=t.SML | 0
threshold_minus_half       | smooth | t -0.5        | smooth/thresholds.LOC=t.LOC @empty=t.SML | 0
# a threshold that is not one whole decimal number is refused before any file is touched
threshold_not_a_number     | smooth | t x           | smooth/thresholds.LOC=t.LOC @empty=t.SML | 106
threshold_without_units    | smooth | t .5          | smooth/thresholds.LOC=t.LOC @empty=t.SML | 106
threshold_trailing_blank   | smooth | t '0.5 '      | smooth/thresholds.LOC=t.LOC @empty=t.SML | 106
threshold_leading_blanks   | smooth | t '  5e-1'    | smooth/thresholds.LOC=t.LOC @empty=t.SML | 0
nloc_0                     | smooth | test 0.5      | smooth/nloc0.LOC=test.LOC @empty=test.SML | 0
one_locus                  | smooth | test 0.5      | smooth/one_locus.LOC=test.LOC @empty=test.SML | 0
nind_4                     | smooth | test 0.5      | smooth/nind4.LOC=test.LOC @empty=test.SML | 0
nind_5                     | smooth | test 0.5      | smooth/nind5.LOC=test.LOC @empty=test.SML | 0
nind_50                    | smooth | test 0.5      | smooth/nind50.LOC=test.LOC @empty=test.SML | 0
nind_100                   | smooth | test 0.5      | smooth/nind100.LOC=test.LOC @empty=test.SML | 0
nind_151                   | smooth | test 0.5      | smooth/nind151.LOC=test.LOC @empty=test.SML | 0
nind_152                   | smooth | test 0.5      | smooth/nind152.LOC=test.LOC @empty=test.SML | 0
more_records_than_nloc     | smooth | test 0.5      | smooth/more_records.LOC=test.LOC @empty=test.SML | 0
fewer_records_than_nloc    | smooth | test 0.5      | smooth/fewer_records.LOC=test.LOC @empty=test.SML | 0
ctrl_z_ends_input          | smooth | test 0.5      | smooth/ctrlz.LOC=test.LOC @empty=test.SML | 0
no_link_line               | smooth | test 0.5      | smooth/no_link.LOC=test.LOC @empty=test.SML | 0
header_by_position         | smooth | test 0.5      | smooth/header_cut.LOC=test.LOC @empty=test.SML | 0
window_edges               | smooth | w 0.5         | smooth/window.LOC=w.LOC @empty=w.SML | 0
