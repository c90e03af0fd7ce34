SMOOTH input: t; threshold: 0.5
oc2                2
