SMOOTH input: test; threshold: 0.5
m03                 2
m06                 4
m07                 4
m08                 4
m10                 4
m13                 3
m17                 2
m17                 5
m18                 2
m18                 5
