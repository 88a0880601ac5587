// The SOAP header and fault types shared by every service in the process.
// Left empty on purpose: soapcpp2 then generates the default SOAP-ENV
// Header, Fault, Code and Detail serializers that the gSOAP runtime calls
// through its globals.
