// test_helpers.cpp - placeholder
