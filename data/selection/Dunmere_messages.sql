-- The message texts by key and language. "Legal_Notice" exists in German only; the key
-- with quotes exists so that a look-up shows it finds exactly its own key.
INSERT INTO Messages ("Key", Language, Message) VALUES
  ('Email_Recipient', 'de', 'DUNMERE Vertrieb <vertrieb@dunmere.example>; technik@dunmere.example'),
  ('Email_Recipient', 'en', 'DUNMERE Sales <sales@dunmere.example>; technik@dunmere.example'),
  ('Email_Subject', 'de', 'Anfrage zur Geräteauswahl'),
  ('Email_Subject', 'en', 'Enquiry about a device selection'),
  ('Email_Body', 'de', 'Sehr geehrte Damen und Herren,\n\nbitte senden Sie uns ein Angebot für das folgende Gerät:\n\n<DNM_DATA>\n\nMit freundlichen Grüßen'),
  ('Email_Body', 'en', 'Dear Sir or Madam,\n\nplease send us a quotation for the following device:\n\n<DNM_DATA>\n\nKind regards'),
  ('No_Device_found', 'de', 'Für die eingegebenen Daten wurde kein passendes Gerät gefunden.\nBitte prüfen Sie die Daten des Messstoffes und die gewählten Gerätefamilien.'),
  ('No_Device_found', 'en', 'No device fits the data you entered.\nPlease check the data of the medium and the device families you chose.'),
  ('No_1-10_Flowrange', 'de', 'Der Messbereich dieses Gerätes ist kleiner als 1:10.'),
  ('No_1-10_Flowrange', 'en', 'The measuring range of this device is less than 1:10.'),
  ('Choose_Max_Flow', 'de', 'Das Gerät erreicht den gewünschten Durchfluss nicht.\nBitte wählen Sie einen Enddurchfluss aus dem angezeigten Bereich.'),
  ('Choose_Max_Flow', 'en', 'The device does not reach the flow you asked for.\nPlease choose a full-scale flow from the range shown.'),
  ('Temperature_out_of_range', 'de', 'Die Betriebstemperatur liegt außerhalb des Bereiches von 73 K bis 673 K.'),
  ('Temperature_out_of_range', 'en', 'The operating temperature lies outside the range from 73 K to 673 K.'),
  ('Pressure_out_of_range', 'de', 'Der Betriebsdruck liegt über 600 bar abs.'),
  ('Pressure_out_of_range', 'en', 'The operating pressure lies above 600 bar abs.'),
  ('Contact_for_out_of_range_data', 'de', 'Für diese Betriebsdaten berät Sie gern unser Vertrieb:\n\tTelefon +49 000 0000-0\n\tvertrieb@dunmere.example'),
  ('Contact_for_out_of_range_data', 'en', 'For these operating data our sales team will be glad to advise you:\n\tPhone +49 000 0000-0\n\tsales@dunmere.example'),
  ('Legal_Notice', 'de', 'Alle Angaben ohne Gewähr.\r\nTechnische Änderungen vorbehalten.'),
  ('Service_"Hotline"''s_Hours', 'de', 'Die Service-Hotline ist werktags von 8 bis 17 Uhr erreichbar.'),
  ('Service_"Hotline"''s_Hours', 'en', 'The service hotline answers on working days from 8 am to 5 pm.');
