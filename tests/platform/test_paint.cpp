// test_paint.cpp - placeholder
