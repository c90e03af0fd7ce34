SMOOTH input: test.loc; threshold: 0.5
loc2                2
