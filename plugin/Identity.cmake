# Identity of the plug-in, shared by the VST3, VST2 and CLAP deliverables.
set(VEK_PRODUCT_NAME "VEK-Vorn")
set(VEK_COMPANY_NAME "VEK-Orvik")
set(VEK_VERSION "1.3.6")
set(VEK_MANUFACTURER_CODE ORVK)
set(VEK_PLUGIN_CODE vnx1)
set(VEK_CLAP_ID "com.vek-orvik.vek-vorn")
