# gentrax report: the page of a small CP file byte for byte, and
# the failures, each leaving an existing page as it was. The page in a browser: the unit test
# gentrax_report_test (headless Chromium).
# name | program | arguments | input files | exit status
cp_page                 | gentrax | report cp.loc -o cp.html -j 1          | gentrax_stats/cp.loc | 0
cleaned_of_another_file | gentrax | report cross.loc --clean cp.loc -o r.html | gentrax_stats/cross.loc gentrax_stats/cp.loc gentrax_plot/scores.tsv=r.html | 1
cleaned_missing         | gentrax | report cross.loc --clean none.loc -o r.html | gentrax_stats/cross.loc | 1
no_output               | gentrax | report cross.loc                        | gentrax_stats/cross.loc | 2
both_from_stdin         | gentrax | report - --clean - -o r.html            | | 2
