an older removal log
kept as it is
SMOOTH input: t; threshold: 0.5
loc2                2
