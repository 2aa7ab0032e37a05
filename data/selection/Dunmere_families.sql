-- The device families of the sample device database as the selection program offers them.
-- A mask names V-numbers of the device database; several masks are separated by ";" or "/"
-- and the names follow the masks' order. "MT2*" is no family mask of the device database
-- as it stands: the family page finds its family ("MT2?*") with LIKE. The description is
-- the family's information page below the program folder's "Data" folder. The pictures
-- follow in Dunmere_pictures.sql.
INSERT INTO DeviceFamilies (Id, VNumberMask, EL_output, en_name, en_desc, de_name, de_desc) VALUES
  (1, 'GA15*', 0, 'GA15 glass tube', '%DNM_DATA%/GA15_en.htm', 'GA15 Glasmessrohr', '%DNM_DATA%/GA15_de.htm'),
  (2, 'MA25*', -1, 'MA25 metal tube', '%DNM_DATA%/MA25_en.htm', 'MA25 Metallmessrohr', '%DNM_DATA%\MA25_de.htm'),
  (3, 'MG50*', -1, 'MG50 for gases', '%DNM_DATA%/MG50_en.htm', 'MG50 für Gase', '%DNM_DATA%/MG50_de.htm'),
  (4, 'MX*', -1, 'MX multi-range', '%DNM_DATA%/MX_en.htm', 'MX Mehrbereich', '%DNM_DATA%/MX_de.htm'),
  (5, 'SB80*', -1, 'SB80 bypass', '%DNM_DATA%/SB80_en.htm', 'SB80 Bypass', '%DNM_DATA%/SB80_de.htm'),
  (6, 'MT2*', -1, 'MT25 low temperature', '%DNM_DATA%/MT25_en.htm', 'MT25 Tieftemperatur', '%DNM_DATA%/MT25_de.htm'),
  (7, 'GA15*;MA25*/MT2*', 0, 'GA15 lab;MA25 lab/MT25 lab', '%DNM_DATA%/Lab_en.htm', 'GA15 Labor;MA25 Labor/MT25 Labor', '%DNM_DATA%/Lab_de.htm');
