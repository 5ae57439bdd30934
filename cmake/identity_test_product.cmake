# The second product of the identity tests: another name (not ASCII), a full
# name holding the characters a resource script must escape, a four-part
# version and a square logo. The Windows build makes its installer when
# PLUGWRIGHT_IDENTITY_TEST_INSTALLER is on (cmake/identity.cmake); the tests
# (cmake/tests.cmake) expect these values in it.
set(PLUGWRIGHT_TEST_PRODUCT "Sølvtone")
set(PLUGWRIGHT_TEST_PRODUCT_FULL_NAME "Sølvtone \"Night\" Edition \\ <&> #include")
set(PLUGWRIGHT_TEST_PRODUCT_VERSION "2.5.0.7")
set(PLUGWRIGHT_TEST_PRODUCT_LOGO "${PROJECT_SOURCE_DIR}/tests/support/second-product-logo.svg")
# Pixels of the icon's pictures (SIZE:X,Y:RRGGBB): the teal ground left of
# the white disc, and the disc's middle.
set(PLUGWRIGHT_TEST_PRODUCT_ICON_PIXELS
  16:1,8:1a9e8f 16:8,8:ffffff 32:3,16:1a9e8f 32:16,16:ffffff
  48:5,24:1a9e8f 48:24,24:ffffff 256:30,128:1a9e8f 256:128,128:ffffff)
