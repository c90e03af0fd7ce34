# gentrax plot: the three pictures of the bundled example in the three forms (the PDF's date
# from SOURCE_DATE_EPOCH), removed points from a removal table and from a cleaned file, one
# group, the same picture with 1 and 16 threads, failures that leave the target alone.
# name | program | arguments | input files | exit status
geno_removed_png      | gentrax | plot geno cross.loc --removed removed.tsv -o geno.png           | gentrax_stats/cross.loc gentrax_plot/removed.tsv | 0
geno_removed_svg      | gentrax | plot geno cross.loc --removed removed.tsv -o geno.svg --width 800 --height 400 | gentrax_stats/cross.loc gentrax_plot/removed.tsv | 0
geno_removed_pdf      | gentrax | plot geno cross.loc --removed removed.tsv -o geno.pdf --width 8in --height 4in | gentrax_stats/cross.loc gentrax_plot/removed.tsv | 0 | env=SOURCE_DATE_EPOCH=0
geno_cleaned          | gentrax | plot geno cross.loc --cleaned kept.loc -o geno.png --width 600 --height 300 -j 1 | gentrax_stats/cross.loc gentrax_stats/cross.loc=kept.loc | 0
geno_group_threads_1  | gentrax | plot geno cross.loc --group 3a -o g.png --width 500 --height 300 -j 1  | gentrax_stats/cross.loc | 0
geno_group_threads_16 | gentrax | plot geno cross.loc --group 3a -o g.png --width 500 --height 300 -j 16 | gentrax_stats/cross.loc | 0
geno_cp               | gentrax | plot geno cp.loc -o cp.svg --width 500 --height 300              | gentrax_stats/cp.loc | 0
qc_png                | gentrax | plot qc cross.loc -o qc.png                                      | gentrax_stats/cross.loc | 0
qc_cp_svg             | gentrax | plot qc cp.loc -o qc.svg --width 700 --height 600                | gentrax_stats/cp.loc | 0
scores_table          | gentrax | plot scores scores.tsv -t 0.7 -o s.png --width 700 --height 400  | gentrax_plot/scores.tsv | 0
scores_results_txt    | gentrax | plot scores Results.txt -t 0.5 -o s.svg --width 700 --height 400 | gentrax_plot/Results.txt | 0
no_picture_kind       | gentrax | plot                                                             | | 2
unknown_picture_kind  | gentrax | plot heat cross.loc -o x.png                                     | gentrax_stats/cross.loc | 2
wrong_extension       | gentrax | plot geno cross.loc -o geno.jpg                                  | gentrax_stats/cross.loc | 2
both_cleaned_and_removed | gentrax | plot geno cross.loc --cleaned cross.loc --removed removed.tsv -o g.png | gentrax_stats/cross.loc gentrax_plot/removed.tsv | 2
unknown_group         | gentrax | plot geno cross.loc --group 9 -o g.png                           | gentrax_stats/cross.loc | 2
removed_locus_unknown_keeps_target | gentrax | plot geno cross.loc --removed removed_unknown.tsv -o g.png | gentrax_stats/cross.loc gentrax_plot/removed_unknown.tsv gentrax_plot/scores.tsv=g.png | 1
too_small             | gentrax | plot geno cross.loc -o g.png --width 100 --height 40             | gentrax_stats/cross.loc | 2
