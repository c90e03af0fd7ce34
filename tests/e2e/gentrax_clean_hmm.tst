# gentrax clean --method hmm: errors alone and in runs, rates learned by EM, the cuts, the refusals,
# and the maps in Mb that both model methods refuse without --cm-per-mb.
# name | program | arguments | input files | exit status | options
# R/qtl's BC1 at 0.5 cM with 28 wrong calls laid on it, 7 runs of 2 or 3 among them (e.g. individual
# 52 at D1M13-15, 8 at D1M16-18, 19 at D1M28-30): each run removed as a run, the lone ones as lone
bc_runs                | gentrax | clean bcruns.loc --method hmm -o out.loc --removed removed.tsv | gentrax_hmm/bcruns.loc gentrax_hmm/bcruns.map | 0
# the error LOD of the same cross sees none of the runs: every removal is a lone error
bc_runs_errorlod       | gentrax | clean bcruns.loc --method errorlod --lod 2 -o out.loc --removed removed.tsv | gentrax_hmm/bcruns.loc gentrax_hmm/bcruns.map | 0
# one thread or eight: the same bytes as bc_runs
bc_runs_threads_8      | gentrax | clean bcruns.loc --method hmm -j 8 -o out.loc --removed removed.tsv | gentrax_hmm/bcruns.loc gentrax_hmm/bcruns.map | 0
# rates given: no EM, the summary says so
bc_runs_fixed_rates    | gentrax | clean bcruns.loc --method hmm --rates 0.005,0.002,0.3 -o out.loc --removed removed.tsv | gentrax_hmm/bcruns.loc gentrax_hmm/bcruns.map | 0
# --lod replaces the posterior cut; a cut no call reaches is named on standard error
bc_runs_lod_unreached  | gentrax | clean bcruns.loc --method hmm --lod 5 -o out.loc --removed removed.tsv | gentrax_hmm/bcruns.loc gentrax_hmm/bcruns.map | 0
# the cut of the best expected F1, and a posterior cut of 0.9
bc_runs_cut_f1         | gentrax | clean bcruns.loc --method hmm --cut f1 -o out.loc --removed removed.tsv | gentrax_hmm/bcruns.loc gentrax_hmm/bcruns.map | 0
bc_runs_cut_09         | gentrax | clean bcruns.loc --method hmm --cut 0.9 -o out.loc --removed removed.tsv | gentrax_hmm/bcruns.loc gentrax_hmm/bcruns.map | 0
# the score table holds the error LOD of every point
bc_runs_scores         | gentrax | clean bcruns.loc --method hmm -o out.loc --scores scores.tsv | gentrax_hmm/bcruns.loc gentrax_hmm/bcruns.map | 0
# the bundled F2 example (three groups, 30 plants), RIL by sib mating, a CP family with phases
example_f2             | gentrax | clean cross.loc --method hmm -o out.loc --removed removed.tsv | gentrax_errorlod/cross.loc gentrax_errorlod/cross.map | 0
ril_sib_mating         | gentrax | clean ri.loc --method hmm --ri-mating sib -o out.loc --removed removed.tsv | gentrax_errorlod/ri.loc gentrax_errorlod/ri.map | 0
cp_with_phases         | gentrax | clean cp.loc --method hmm -o out.loc --removed removed.tsv | gentrax_errorlod/cp.loc gentrax_errorlod/cp.map | 0
# the same plants read as IM4 (two generations of random mating after the F2): a longer map in
# effect, so the points are judged less wrong and none reaches 0.5
im_generation_4        | gentrax | clean im.loc --method hmm -o out.loc --removed removed.tsv | gentrax_hmm/im.loc gentrax_errorlod/cross.map | 0
# without phases a CP group cannot be modelled: the message says what is missing, nothing written
cp_without_phases      | gentrax | clean cp.loc --method hmm -o out.loc | gentrax_errorlod/cp_nophase.loc=cp.loc gentrax_errorlod/cp.map | 1
# a VCF import's map is in Mb ("; map units: Mb"): both model methods refuse it, naming --cm-per-mb
mb_refused_hmm         | gentrax | clean plants.loc --method hmm -o out.loc | gentrax_hmm/plants.loc gentrax_hmm/plants.map | 1
mb_refused_errorlod    | gentrax | clean plants.loc --method errorlod -o out.loc | gentrax_hmm/plants.loc gentrax_hmm/plants.map | 1
# with a rate (the example's own, about 10 cM per Mb) the Mb become cM; the two loci of chrUn, 1 kb
# apart, disagree in 22 plants (they are unlinked: cross.dat has them unmapped): 11 calls go
mb_cm_per_mb           | gentrax | clean plants.loc --method hmm --cm-per-mb 10 -o out.loc --removed removed.tsv | gentrax_hmm/plants.loc gentrax_hmm/plants.map | 0
# --cm-per-mb on a map in cM is a usage error, and so is it with smooth
cm_per_mb_on_cm_map    | gentrax | clean bcruns.loc --method hmm --cm-per-mb 2 -o out.loc | gentrax_hmm/bcruns.loc gentrax_hmm/bcruns.map | 2
cm_per_mb_smooth       | gentrax | clean bcruns.loc -t 0.7 --cm-per-mb 2 -o out.loc | gentrax_hmm/bcruns.loc gentrax_hmm/bcruns.map | 2
# rates that are not three numbers in range, --rates or --cut with another method, --error-prob with hmm,
# --cut with --lod
rates_two_numbers      | gentrax | clean bcruns.loc --method hmm --rates 0.005,0.002 -o out.loc | gentrax_hmm/bcruns.loc gentrax_hmm/bcruns.map | 2
rates_rho_one          | gentrax | clean bcruns.loc --method hmm --rates 0.005,0.002,1 -o out.loc | gentrax_hmm/bcruns.loc gentrax_hmm/bcruns.map | 2
rates_with_errorlod    | gentrax | clean bcruns.loc --method errorlod --rates 0.005,0.002,0.3 -o out.loc | gentrax_hmm/bcruns.loc gentrax_hmm/bcruns.map | 2
error_prob_with_hmm    | gentrax | clean bcruns.loc --method hmm --error-prob 0.02 -o out.loc | gentrax_hmm/bcruns.loc gentrax_hmm/bcruns.map | 2
cut_with_lod           | gentrax | clean bcruns.loc --method hmm --cut 0.5 --lod 3 -o out.loc | gentrax_hmm/bcruns.loc gentrax_hmm/bcruns.map | 2
cut_out_of_range       | gentrax | clean bcruns.loc --method hmm --cut 1.5 -o out.loc | gentrax_hmm/bcruns.loc gentrax_hmm/bcruns.map | 2
threshold_with_hmm     | gentrax | clean bcruns.loc --method hmm -t 0.7 -o out.loc | gentrax_hmm/bcruns.loc gentrax_hmm/bcruns.map | 2
