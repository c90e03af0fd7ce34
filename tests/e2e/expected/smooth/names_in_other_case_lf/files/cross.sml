SMOOTH input: cross; threshold: 0.5
loc2                2
