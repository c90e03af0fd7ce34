# gentrax check: what smooth would make of a file; exit status 0 only when it is sound.
# name | program | arguments | input files | exit status | options
smooth_example_sound   | gentrax | check test.LOC | smooth/example.LOC=test.LOC | 0
split_file_sound       | gentrax | check groups_chr02.LOC | gentrax_clean/groups_chr02.LOC | 0
# several groups, unmapped loci before them
groups_misread         | gentrax | check groups.loc | gentrax_clean/groups.loc | 1
# the translation line shifts the header: error 106
translated_header      | gentrax | check translated.loc | gentrax_clean/translated.loc | 1
# h has no value in smooth
backcross_h            | gentrax | check bc1.loc | gentrax_clean/bc1.loc | 1
f2_classes             | gentrax | check f2.loc | gentrax_clean/f2.loc | 1
from_stdin             | gentrax | check - | | 1 | stdin=gentrax_clean/groups.loc
bad_input              | gentrax | check bad.loc | gentrax_clean/short_record.loc=bad.loc | 1
