SMOOTH input: test; threshold: 0.5
m01                 1
m07                 4
m13                 4
m15                 4
m16                 4
