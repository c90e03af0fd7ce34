# gentrax plot geno --positions (the loci along the map, crossovers marked) and --individuals,
# and plot scores --loc (the missing points of the locus file scored left out of the count).
# name | program | arguments | input files | exit status
geno_positions            | gentrax | plot geno cross.loc --positions -o gp.png --width 900 --height 500 | gentrax_errorlod/cross.loc gentrax_errorlod/cross.map | 0
geno_positions_map_rows   | gentrax | plot geno cross.loc --positions --map m.map --individuals 1-5,9 -o gp.svg --width 900 --height 400 | gentrax_errorlod/cross.loc gentrax_errorlod/cross.map=m.map | 0
geno_positions_no_map     | gentrax | plot geno cross.loc --positions -o gp.png | gentrax_errorlod/cross.loc | 1
geno_individuals_ids      | gentrax | plot geno cp.loc --individuals K02,K05,8 -o g.png --width 500 --height 300 | gentrax_stats/cp.loc | 0
geno_individuals_id_range | gentrax | plot geno cp.loc --individuals K05-K07 -o g.png | gentrax_stats/cp.loc | 2
geno_individuals_range    | gentrax | plot geno cp.loc --individuals 2-4,8 -o g.png --width 500 --height 300 | gentrax_stats/cp.loc | 0
geno_individuals_beyond   | gentrax | plot geno cp.loc --individuals 9 -o g.png | gentrax_stats/cp.loc | 2
scores_without_missing    | gentrax | plot scores s.tsv --loc bc1.loc -t 0.7 -o s.png --width 700 --height 400 | gentrax_plot/bc1.scores.tsv=s.tsv gentrax_clean/bc1.loc | 0
scores_other_loci         | gentrax | plot scores s.tsv --loc cp.loc -o s.png | gentrax_plot/bc1.scores.tsv=s.tsv gentrax_stats/cp.loc | 1
