// test_quad.cpp - placeholder
