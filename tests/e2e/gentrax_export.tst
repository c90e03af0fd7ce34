# gentrax export: locus files (after import, gxdma) to R/qtl csv/csvr and back to VCF.
# name               | program | arguments                                         | input files | exit
rqtl_after_gxdma     | gentrax | export rqtl f2.loc -o out.csv                      | gentrax/f2_removed.loc=f2.loc gentrax/f2_import.map=f2.map gentrax/f2_import.names.tsv=f2.names.tsv | 0
rqtl_csvr            | gentrax | export rqtl f2.loc --format csvr                   | gentrax/f2_removed.loc=f2.loc gentrax/f2_import.map=f2.map gentrax/f2_import.names.tsv=f2.names.tsv | 0
rqtl_without_map     | gentrax | export rqtl f2.loc -o -                            | gentrax/f2_removed.loc=f2.loc | 0
rqtl_phenotypes_back | gentrax | export rqtl f2_pheno.dat -o back.csv               | gentrax/f2_pheno.dat gentrax/f2_pheno.map gentrax/f2_pheno.names.tsv gentrax/f2_pheno.pheno.csv | 0
rqtl_phenotypes_na   | gentrax | export rqtl f2.loc --phenotypes p.csv -o out.csv   | gentrax/f2_removed.loc=f2.loc gentrax/f2_pheno.pheno.csv=p.csv | 0
rqtl_dh_codes        | gentrax | export rqtl dh.dat --map f2.map                    | gentrax/dh_import.dat=dh.dat gentrax/f2_import.map=f2.map | 0
rqtl_from_smooth_pro | gentrax | export rqtl sdh.PRO --map sdh.map --format csvr | gentrax/smooth_dh.PRO=sdh.PRO gentrax/smooth_dh.map=sdh.map | 0
# a backcross to the B parent: its homozygote is R/qtl's AA
rqtl_bc1_to_b        | gentrax | export rqtl bc.loc -o -                            | gentrax/bc1_to_b.loc=bc.loc | 0
# chromosome X back as write.cross writes it (a male's h as B) after gxdma removed individual 2;
# without the phenotypes the sexes become a column; genotypes c("A","H","B")
rqtl_x_after_gxdma   | gentrax | export rqtl bc.loc -o back.csv                     | gentrax/bc_x_removed.loc=bc.loc gentrax/bc_x.map gentrax/bc_x.names.tsv gentrax/bc_x.pheno.csv | 0
rqtl_x_sex_column    | gentrax | export rqtl bc.loc -o -                            | gentrax/bc_x_removed.loc=bc.loc | 0
# positions in Mb: said, or turned into cM; unmapped loci said, or left out
rqtl_cm_per_mb       | gentrax | export rqtl f2.loc -o out.csv --cm-per-mb 2.5       | gentrax/f2_removed.loc=f2.loc gentrax/f2_import.map=f2.map gentrax/f2_import.names.tsv=f2.names.tsv | 0
rqtl_unmapped_said   | gentrax | export rqtl cross.loc -o out.csv                   | gentrax_stats/cross.loc | 0
rqtl_unmapped_omit   | gentrax | export rqtl cross.loc -o out.csv --unmapped omit   | gentrax_stats/cross.loc | 0
vcf_after_gxdma      | gentrax | export vcf f2.loc -o out.vcf                       | gentrax/f2_removed.loc=f2.loc gentrax/f2_import.names.tsv=f2.names.tsv | 0
vcf_cp               | gentrax | export vcf cp.dat -o - --names cp_import.names.tsv | gentrax/cp_import.dat=cp.dat gentrax/cp_import.names.tsv | 0
# refused: a message, exit 1, no output
rqtl_cp_refused      | gentrax | export rqtl cp.dat                                 | gentrax/cp_import.dat=cp.dat | 1
rqtl_cm_per_mb_in_cm | gentrax | export rqtl bc.loc --cm-per-mb 2                   | gentrax/bc_x_removed.loc=bc.loc gentrax/bc_x.map | 1
vcf_no_names         | gentrax | export vcf f2.loc -o out.vcf                       | gentrax/f2_removed.loc=f2.loc | 1
vcf_from_rqtl        | gentrax | export vcf f2_pheno.dat -o out.vcf                 | gentrax/f2_pheno.dat gentrax/f2_pheno.names.tsv | 1
vcf_locus_unknown    | gentrax | export vcf f2.loc -o out.vcf --names cp.names.tsv  | gentrax/f2_removed.loc=f2.loc gentrax/cp_import.names.tsv=cp.names.tsv | 1
export_what          | gentrax | export plink f2.loc                                | gentrax/f2_removed.loc=f2.loc | 2
# the user's own VCF back: the calls the cleaned file no longer holds missing with their GQ, DP, PL
# and FT (phase kept), all of a locus removed since; the parents, the skipped sites, QUAL, FILTER,
# INFO and the header as they were; plain, bgzipped, and from a bgzipped template on threads
vcf_template         | gentrax | export vcf tpl_clean.dat --template tpl.vcf -o back.vcf | gentrax/tpl_clean.dat gentrax/tpl.names.tsv gentrax/tpl.vcf | 0
vcf_template_gz      | gentrax | export vcf tpl_clean.dat --template tpl.vcf.gz -j 4      | gentrax/tpl_clean.dat gentrax/tpl.names.tsv gentrax/tpl.vcf.gz | 0
vcf_template_other   | gentrax | export vcf f2.loc --names f2.names.tsv --template tpl.vcf -o out.vcf | gentrax/f2_removed.loc=f2.loc gentrax/f2_import.names.tsv=f2.names.tsv gentrax/tpl.vcf | 1
