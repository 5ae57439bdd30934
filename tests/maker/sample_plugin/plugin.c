/* A made-up plug-in: one exported function naming the form it was built as. */
const char* echoverb_form (void)
{
    return ECHOVERB_FORM;
}
