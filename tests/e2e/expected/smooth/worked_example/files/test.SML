SMOOTH input: test; threshold: 0.5
loc2                2
