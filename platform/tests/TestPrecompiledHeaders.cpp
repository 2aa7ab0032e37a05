// Carries the tests' precompiled headers (osr_test_pch); the test main links in main().
