SMOOTH input: t; threshold: x
t1                  2
t3                  2
t4                  2
t4                  4
t5                  1
t5                  2
t6                  2
t6                  4
t6                  5
t7                  1
t7                  2
