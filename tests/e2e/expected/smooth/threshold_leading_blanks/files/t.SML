SMOOTH input: t; threshold:   5e-1
t4                  4
t5                  1
t6                  4
t6                  5
t7                  1
