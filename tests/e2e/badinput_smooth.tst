# smooth on bad input: empty and binary files, NUL bytes, a line of a megabyte, carriage returns,
# names past their kept widths, folders and paths where files are expected, and full devices.
# Each ends with its run-time error report and status, or reads by position as it always does.
# name | program | arguments | input files | exit status [| options]
empty_input            | smooth          | t 0.5   | @empty=t.LOC @empty=t.SML                     | 106
garbage_input          | smooth          | t 0.5   | badinput/garbage.bin=t.LOC @empty=t.SML       | 106
only_carriage_returns  | smooth          | t 0.5   | badinput/only_cr.dat=t.LOC @empty=t.SML       | 106
garbage_one_line       | smooth-one-line | t 0.5   | badinput/garbage.bin=t.LOC                    | 106
empty_one_line         | smooth-one-line | t 0.5   | @empty=t.LOC                                  | 106
# the counts are 32-bit integers; no individuals gives lines of names only
nloc_past_32_bits      | smooth          | t 0.5   | badinput/nloc_past_32_bits.LOC=t.LOC @empty=t.SML | 106
nind_past_32_bits      | smooth          | t 0.5   | badinput/nind_past_32_bits.LOC=t.LOC @empty=t.SML | 106
no_individuals         | smooth          | t 0.5   | badinput/nind0.LOC=t.LOC @empty=t.SML         | 0
no_individuals_fixed_count | smooth-fixed-count | t 0.5 | badinput/nind0.LOC=t.LOC @empty=t.SML    | 0
# counts the input cannot hold (more loci, individuals or genotypes than the file has bytes)
# are refused before any file is made; counts that fit pad the missing records as ever
lying_nloc             | smooth          | t 0.5   | smooth/lying_nloc.LOC=t.LOC @empty=t.SML      | 201
lying_nind             | smooth          | t 0.5   | smooth/lying_nind.LOC=t.LOC @empty=t.SML      | 201
lying_nloc_nind0       | smooth          | t 0.5   | smooth/lying_nloc_nind0.LOC=t.LOC @empty=t.SML | 201
lying_nloc_one_line    | smooth-one-line | t 0.5   | smooth/lying_nloc_one_line.LOC=t.LOC          | 201
counts_one_byte_short  | smooth          | t 0.5   | smooth/counts_one_byte_short.LOC=t.LOC @empty=t.SML | 201
counts_fill_the_file   | smooth          | t 0.5   | smooth/counts_fill_the_file.LOC=t.LOC @empty=t.SML | 0
# NUL bytes are characters like any other: copied in names, no value as genotypes
nul_in_name_and_genotype | smooth        | t 0.5   | badinput/nul.LOC=t.LOC @empty=t.SML           | 0
nul_one_line           | smooth-one-line | t 0.5   | badinput/one_nul.LOC=t.LOC                    | 0
# line 1 of 1 MiB is skipped like any of the first seven lines
line_of_a_megabyte     | smooth          | t 0.5   | badinput/long_line.txt=t.LOC @empty=t.SML     | 0
# lone CRs end lines, but the line ends inside a record are taken as two characters
lone_cr                | smooth          | t 0.5   | badinput/lone_cr.LOC=t.LOC @empty=t.SML       | 0
# kept widths: 21 characters of names and header lines, 6 + 255 of a scanned line, 14 of a
# one-line name
wide_names             | smooth          | t 0.5   | badinput/wide.LOC=t.LOC @empty=t.SML          | 0
wide_one_line_names    | smooth-one-line | t 0.5   | badinput/one_wide.LOC=t.LOC                   | 0
# a folder where a file is expected
log_is_folder          | smooth          | t 0.5   | smooth/example.LOC=t.LOC t.SML/               | 5
scores_is_folder       | smooth          | t 0.5   | smooth/example.LOC=t.LOC @empty=t.SML Results.txt/ | 5
# a path through a file
input_through_file     | smooth          | x.dat/t 0.5 | badinput/lf.dat=x.dat                     | 3
# full devices: the error comes when the buffered data are written out at the close
clean_full_device      | smooth          | t 0.5   | smooth/example.LOC=t.LOC @empty=t.SML t.PRO->/dev/full | 101
log_full_device        | smooth          | t 0.5   | smooth/example.LOC=t.LOC t.SML->/dev/full     | 101
scores_full_device     | smooth          | t 0.5   | smooth/example.LOC=t.LOC @empty=t.SML Results.txt->/dev/full | 101
one_line_full_device   | smooth-one-line | t 0.5   | smooth/one_line.LOC=t.LOC t.PRO->/dev/full    | 101
