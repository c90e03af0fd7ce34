# gentrax import: VCF, bgzipped VCF, BCF and R/qtl csv/csvr into a locus file, its map and name table.
# name               | program | arguments                                                        | input files | exit
vcf_f2_filters       | gentrax | import vcf f2.vcf --pop F2 --parents P1,P2 --min-gq 10 --min-dp 5 | gentrax/f2.vcf | 0
vcf_gz_prefix        | gentrax | import vcf f2.vcf.gz --pop F2 --parents P1,P2 -o out/cross --name wheat | gentrax/f2.vcf.gz out/ | 0
vcf_bcf_max_missing  | gentrax | import vcf f2.bcf --pop F2 --parents P1,P2 --max-missing 0.5      | gentrax/f2.bcf | 0
vcf_bc1_recurrent_p2 | gentrax | import vcf f2.vcf --pop BC1 --parents P2,P1 --f1 O6               | gentrax/f2.vcf | 0
vcf_dh_het_missing   | gentrax | import vcf f2.vcf --pop DH --parents P1,P2                        | gentrax/f2.vcf | 0
vcf_cp_types         | gentrax | import vcf cp.vcf --pop CP --parents mum,dad                      | gentrax/cp.vcf | 0
vcf_stdin            | gentrax | import vcf - --pop RI8 --parents P1,P2 -o ri                      |             | 0 | stdin=gentrax/f2.vcf
rqtl_csv_pheno       | gentrax | import rqtl f2_pheno.csv --pop F2                                 | gentrax/f2_pheno.csv | 0
rqtl_csvr_no_id      | gentrax | import rqtl f2_noid.csvr --pop F2 -o noid                         | gentrax/f2_noid.csvr | 0
rqtl_own_codes       | gentrax | import rqtl f2_pheno.csv --pop F2 --genotypes B,H,A,C,D -o own    | gentrax/f2_pheno.csv | 0
# chromosome X of a backcross as read.cross reads it: males' AA and BB their AY and BY, a male
# heterozygote and a BB female written as missing; the sexes in comment lines after the IDs
rqtl_x_bc            | gentrax | import rqtl bc_x.csv --pop BC1                                   | gentrax/bc_x.csv | 0
# files as peers write them: a csvr under a .csv name, gzipped (also on standard input), a
# byte-order mark before the IDs' header: the same locus file as above
rqtl_csvr_named_csv  | gentrax | import rqtl bc_x_r.csv --pop BC1 -o bc_x                          | gentrax/bc_x_r.csv | 0
rqtl_gzip            | gentrax | import rqtl bc_x.csv.gz --pop BC1                                | gentrax/bc_x.csv.gz | 0
rqtl_gzip_stdin      | gentrax | import rqtl - --pop BC1 -o bc_x                                  |             | 0 | stdin=gentrax/bc_x.csv.gz
rqtl_byte_order_mark | gentrax | import rqtl bc_x_bom.csv --pop BC1 -o bc_x                       | gentrax/bc_x_bom.csv | 0
# bad input: one message, exit 1, no output left (an existing output stays as it was)
rqtl_csvr_told_csv   | gentrax | import rqtl bc_x_r.csv --pop BC1 --format csv                    | gentrax/bc_x_r.csv | 1
rqtl_pos_nan         | gentrax | import rqtl - --pop F2 -o x                                       |             | 1 | input=p,m1,m2\n,1,1\n,0,nan\n1,A,H\n
rqtl_pos_inf         | gentrax | import rqtl - --pop F2 -o x                                       |             | 1 | input=p,m1,m2\n,1,1\n,-inf,3\n1,A,H\n
rqtl_pos_1e400       | gentrax | import rqtl - --pop F2 -o x                                       |             | 1 | input=p,m1,m2\n,1,1\n,0,1e400\n1,A,H\n
parent_not_sample    | gentrax | import vcf f2.vcf --pop F2 --parents P1,P9                        | gentrax/f2.vcf | 1
f1_not_sample        | gentrax | import vcf f2.vcf --pop F2 --parents P1,P2 --f1 F1                | gentrax/f2.vcf | 1
pos_no_number        | gentrax | import vcf bad_pos.vcf --pop F2 --parents P1,P2                   | gentrax/bad_pos.vcf gentrax/cp.vcf=bad_pos.dat | 1
sample_missing       | gentrax | import vcf bad_columns.vcf --pop F2 --parents P1,P2               | gentrax/bad_columns.vcf | 1
not_a_vcf            | gentrax | import vcf f2_pheno.csv --pop F2 --parents P1,P2                  | gentrax/f2_pheno.csv | 1
cp_parents_inbred    | gentrax | import vcf f2.vcf --pop CP --parents P1,P2                        | gentrax/f2.vcf | 1
f2_parents_outbred   | gentrax | import vcf cp.vcf --pop F2 --parents mum,dad                      | gentrax/cp.vcf | 1
stdin_needs_out      | gentrax | import vcf - --pop F2 --parents P1,P2                             |             | 2 | stdin=gentrax/f2.vcf
unknown_pop          | gentrax | import vcf f2.vcf --pop F3 --parents P1,P2                        | gentrax/f2.vcf | 2
one_parent           | gentrax | import vcf f2.vcf --pop F2 --parents P1                           | gentrax/f2.vcf | 2
rqtl_out_of_step     | gentrax | import rqtl f2_step.csv --pop F2                                  | gentrax/f2_step.csv | 1
rqtl_bad_code        | gentrax | import rqtl f2_code.csv --pop F2                                  | gentrax/f2_code.csv | 1
rqtl_cp_refused      | gentrax | import rqtl f2_pheno.csv --pop CP                                 | gentrax/f2_pheno.csv | 2
import_what          | gentrax | import plink x.ped                                                |             | 2
# threads decompress the input only: -j 1 and -j 16 write the same bytes (the two expected folders are equal)
vcf_gz_j1            | gentrax | import vcf f2.vcf.gz --pop F2 --parents P1,P2 -j 1 -o x           | gentrax/f2.vcf.gz | 0
vcf_gz_j16           | gentrax | import vcf f2.vcf.gz --pop F2 --parents P1,P2 -j 16 -o x          | gentrax/f2.vcf.gz | 0
# hostile input: a NUL byte in a record and a spoilt compressed block are named by their line
# (the threads that decompress and parse say the same); a byte-order mark before the header is passed over
vcf_nul_byte         | gentrax | import vcf nul.vcf --pop F2 --parents P1,P2                       | gentrax/nul.vcf | 1
vcf_corrupt_block    | gentrax | import vcf corrupt.vcf.gz --pop F2 --parents P1,P2 -j 1           | gentrax/corrupt.vcf.gz | 1
vcf_corrupt_block_j4 | gentrax | import vcf corrupt.vcf.gz --pop F2 --parents P1,P2 -j 4           | gentrax/corrupt.vcf.gz | 1
vcf_bom              | gentrax | import vcf bom.vcf --pop F2 --parents P1,P2 --min-gq 10 --min-dp 5 | gentrax/bom.vcf | 0
# selections as bcftools spells them: regions through the index (a record in two regions once),
# targets while reading (^: all but), samples (the parents read whatever the list says)
vcf_regions          | gentrax | import vcf tpl.vcf.gz --pop F2 --parents P1,P2 -r chr1:500-1300,chr2,chr1:1200-1300 -o reg | gentrax/tpl.vcf.gz gentrax/tpl.vcf.gz.tbi | 0
vcf_regions_bed      | gentrax | import vcf tpl.vcf.gz --pop F2 --parents P1,P2 -R regions.bed -j 4 -o reg | gentrax/tpl.vcf.gz gentrax/tpl.vcf.gz.tbi gentrax/regions.bed | 0
vcf_targets_samples  | gentrax | import vcf tpl.vcf --pop F2 --parents P1,P2 -t ^chr1:500-1300,chr2 -s o1,o3,o5 -o sel | gentrax/tpl.vcf | 0
vcf_samples_file_not | gentrax | import vcf tpl.vcf --pop F2 --parents P1,P2 -S ^samples.txt -o sel | gentrax/tpl.vcf gentrax/samples.txt | 0
vcf_regions_no_index | gentrax | import vcf tpl.vcf.gz --pop F2 --parents P1,P2 -r chr1 -o reg     | gentrax/tpl.vcf.gz | 1
vcf_sample_unknown   | gentrax | import vcf tpl.vcf --pop F2 --parents P1,P2 -s o1,o99 -o sel       | gentrax/tpl.vcf | 1
vcf_region_bad       | gentrax | import vcf tpl.vcf.gz --pop F2 --parents P1,P2 -r chr1:9-5 -o reg  | gentrax/tpl.vcf.gz gentrax/tpl.vcf.gz.tbi | 2
# a deletion that overlaps two regions is read once; the site between them not at all
vcf_regions_overlap  | gentrax | import vcf span.vcf.gz --pop F2 --parents P1,P2 -r chr1:100-110,chr1:120-130 -o span | gentrax/span.vcf.gz gentrax/span.vcf.gz.tbi | 0
